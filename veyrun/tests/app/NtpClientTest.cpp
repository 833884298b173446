#include "app/NtpClient.h"

#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QUdpSocket>
#include <QtEndian>

#include <gtest/gtest.h>

#include "support/TestTimeout.h"

namespace veyrun {
namespace {

using namespace std::chrono_literals;

enum class Reply { Good, Short, WrongMode, WrongOrigin, KissOfDeath, Silent };

// A small SNTP responder on 127.0.0.1 whose clock runs `skewMs` ahead.
class SntpResponder {
 public:
  SntpResponder(Reply reply, qint64 skewMs) : reply(reply), skewMs(skewMs) {
    EXPECT_TRUE(socket.bind(QHostAddress::LocalHost, 0));
    QObject::connect(&socket, &QUdpSocket::readyRead, [this] { answer(); });
  }
  [[nodiscard]] QString address() const {
    return QStringLiteral("127.0.0.1:%1").arg(socket.localPort());
  }

 private:
  static void putStamp(QByteArray& packet, int offset, qint64 unixMs) {
    const quint64 seconds = static_cast<quint64>(unixMs / 1000) + 2208988800ULL;
    const quint64 fraction = (static_cast<quint64>(unixMs % 1000) << 32) / 1000;
    qToBigEndian<quint64>((seconds << 32) | fraction, packet.data() + offset);
  }

  void answer() {
    while (socket.hasPendingDatagrams()) {
      const QNetworkDatagram request = socket.receiveDatagram();
      if (reply == Reply::Silent) continue;
      QByteArray packet(48, '\0');
      packet[0] = reply == Reply::WrongMode ? 0x23 : 0x24;  // mode 3 is a client's
      packet[1] = reply == Reply::KissOfDeath ? 0 : 2;
      const qint64 now = QDateTime::currentMSecsSinceEpoch() + skewMs;
      QByteArray origin = request.data().mid(40, 8);
      if (reply == Reply::WrongOrigin) origin[7] = static_cast<char>(origin[7] ^ 0x55);
      packet.replace(24, 8, origin);
      putStamp(packet, 32, now);
      putStamp(packet, 40, now);
      if (reply == Reply::Short) packet.truncate(40);
      socket.writeDatagram(packet, request.senderAddress(), request.senderPort());
    }
  }

  QUdpSocket socket;
  Reply reply;
  qint64 skewMs;
};

constexpr qint64 hour = 3600 * 1000;

TEST(NtpClientTest, correctsLocalTimeByTheServersOffset) {
  SntpResponder server(Reply::Good, hour);
  const auto time = test::await(NtpClient::firstAnswer({server.address()}, 2000ms));
  ASSERT_TRUE(time);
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
  EXPECT_FALSE(NtpServer::parse("host:99999"));
}

}  // namespace
}  // namespace veyrun
