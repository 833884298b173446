/*
 * Runs NtpClient against local SNTP responders that answer well, badly or not at all. firstAnswer
 * gets a list of addresses and a time-out, and yields the corrected time or nothing.
 */
#include "app/NtpClient.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include "support/SntpResponder.h"
#include "support/TestTimeout.h"

namespace veyrun {
namespace {

using namespace std::chrono_literals;

using Reply = test::SntpReply;
using test::SntpResponder;

// In milliseconds, the unit of msecsTo and of the responder's offset.
constexpr qint64 hour = 3600 * 1000;

TEST(NtpClientTest, correctsLocalTimeByTheServersOffset) {
  SntpResponder server(Reply::Good, hour);
  const auto time = test::await(NtpClient::firstAnswer({server.address()}, 2000ms));
  ASSERT_TRUE(time);
  // The server runs one hour ahead, so the result should lie about 3600000 ms after the local
  // clock; 500 ms of slack covers the exchange.
  const qint64 offset = QDateTime::currentDateTime().msecsTo(*time);
  EXPECT_NEAR(static_cast<double>(offset), static_cast<double>(hour), 500.0);
}

class NtpBadReplyTest : public ::testing::TestWithParam<Reply> {};

TEST_P(NtpBadReplyTest, failsCleanlyWithinTheTimeOut) {
  SntpResponder server(GetParam(), 0);
  QElapsedTimer clock;
  clock.start();
  const auto time = test::await(NtpClient::firstAnswer({server.address()}, 300ms));
  EXPECT_FALSE(time);
  // Well above the 300 ms time-out, to leave room for a slow machine.
  EXPECT_LT(clock.elapsed(), 2000);
}

INSTANTIATE_TEST_SUITE_P(Replies, NtpBadReplyTest,
                         ::testing::Values(Reply::Short, Reply::WrongMode, Reply::WrongOrigin,
                                           Reply::KissOfDeath, Reply::Silent));

TEST(NtpClientTest, firstGoodAnswerWinsWhileOthersStaySilent) {
  SntpResponder silent1(Reply::Silent, 0);
  SntpResponder silent2(Reply::Silent, 0);
  SntpResponder good(Reply::Good, 2 * hour);
  QElapsedTimer clock;
  clock.start();
  // The malformed entry must not spoil the others. Finishing under 4000 ms of a 5000 ms time-out
  // shows that the good answer ended the wait.
  const auto time = test::await(NtpClient::firstAnswer(
      {silent1.address(), "not a server:x", silent2.address(), good.address()}, 5000ms));
  ASSERT_TRUE(time);
  EXPECT_LT(clock.elapsed(), 4000) << "waited for the silent servers";
  EXPECT_NEAR(static_cast<double>(QDateTime::currentDateTime().msecsTo(*time)),
              static_cast<double>(2 * hour), 500.0);
}

TEST(NtpClientTest, noUsableServerGivesNone) {
  EXPECT_FALSE(test::await(NtpClient::firstAnswer({}, 100ms)));
  EXPECT_FALSE(test::await(NtpClient::firstAnswer({"127.0.0.1:0"}, 100ms)));
}

TEST(NtpServerTest, parsesHostAndOptionalPort) {
  EXPECT_EQ(NtpServer::parse("pool.ntp.org")->port, 123);
  EXPECT_EQ(NtpServer::parse("127.0.0.1:4123")->port, 4123);
  EXPECT_EQ(NtpServer::parse("127.0.0.1:4123")->host, "127.0.0.1");
  EXPECT_FALSE(NtpServer::parse(""));
  // 99999 is beyond 65535, the highest port, so the whole entry is refused.
  EXPECT_FALSE(NtpServer::parse("host:99999"));
}

}  // namespace
}  // namespace veyrun
