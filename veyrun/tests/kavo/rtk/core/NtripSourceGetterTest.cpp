/*
 * Reads source tables from local casters that answer, stay silent, stall or refuse, and then
 * checks the fallback to the receiver. The first tests call the getter directly through fetch()
 * and look at its rows or error code. The later ones go through the proxy's getMountPoint(), which
 * tries the caster and sends GETSTR to the receiver when the fetch fails. A caster that answers
 * without any rows counts as read, so it causes no fallback. Rows from the two sources are told
 * apart by isFormDevice.
 */
#include "kavo/rtk/core/NtripSourceGetter.h"

#include <gtest/gtest.h>

#include <QHostAddress>
#include <QTcpServer>

#include "StalledListener.h"
#include "Str2StrCaster.h"
#include "TestCaster.h"
#include "kavo/common/log/LogTestFolder.h"
#include "kavo/rtk/core/ReceiverTestWorld.h"
#include "kavo/rtk/core/RtkProxy.h"
#include "kavo/rtk/core/RtkTestDoubles.h"
#include "support/TestTimeout.h"
#include "widgets/dialog/QtTimerSource.h"

namespace kavo::test {
namespace {

using namespace std::chrono_literals;
using veyrun::emulator::TestCaster;

// Short bounds, so a stalled or silent caster ends the test quickly.
constexpr NtripSourceSettings quick{
    .connectTimeout = 500ms, .answerTimeout = 800ms, .maxAnswerBytes = 4 * 1024 * 1024};

// A receiver that answers "GETSTR" with its rows, as the simulator does not.
class SourceTableReceiver final : public Connection {
 public:
  veyrun::Broadcast<QString>& data() override { return chunks; }
  veyrun::Broadcast<ConnectState>& connectState() override { return states; }
  bool isConnected() const override { return true; }
  QCoro::Task<bool> connect() override { co_return true; }
  void write(const QString& text, std::function<void()>) override {
    // Recorded before the filter, so commands that get no answer are listed too.
    written.append(text);
    if (!text.startsWith("$OV,GETSTR,")) return;
    // Sends two rows, one sentence each, with the fields "0", the total "2", the row's index and
    // its text. Both %1 marks take the same number, so row 2 reads "STR;DEV2;DEV2;RTCM 3.2".
    for (int i = 1; i <= 2; ++i) {
      chunks.add(
          toRtkCmd(Command{.name = "NTRIPSRT",
                           .body = fieldsOf({"0", "2", QString::number(i),
                                             QStringLiteral("STR;DEV%1;DEV%1;RTCM 3.2").arg(i)})}));
    }
  }
  QCoro::Task<> disconnect() override { co_return; }

  QStringList written;

 private:
  veyrun::Broadcast<QString> chunks;
  veyrun::Broadcast<ConnectState> states;
};

quint16 refusedPort() {
  QTcpServer probe;
  // Port 0 lets the system choose a free port; once the probe is gone nothing listens there and a
  // connection is refused.
  EXPECT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
  return probe.serverPort();  // closed again when the probe goes
}

veyrun::Result<QList<MountPointInfo>, NtripFetchError> fetch(quint16 port,
                                                             NtripSourceSettings settings = quick) {
  // The timers and the getter are locals, which works because await() returns only after the task
  // that uses them has ended.
  veyrun::QtTimerSource timers;
  NtripSourceGetter getter(timers, settings);
  return veyrun::test::await(getter.get("127.0.0.1", port));
}

TEST(NtripSourceGetterTest, SendsTheFixedRequestAndKeepsOnlyStrLines) {
  TestCaster caster;
  ASSERT_TRUE(caster.listen());
  caster.setAnswer(TestCaster::sourceTable(2));
  const auto rows = fetch(caster.port());
  ASSERT_TRUE(rows) << rows.error().detail.toStdString();
  ASSERT_EQ(caster.requests().size(), 1u);
  EXPECT_EQ(caster.requests().front(),
            "GET / HTTP/1.1\r\nUser-Agent: NTRIP ORVEL-V1.0/1.0\r\nAccept: */*\r\n"
            "Connection: close\r\n\r\n");
  ASSERT_EQ(rows->size(), 2);
  for (int i = 0; i < 2; ++i) {
    const MountPointInfo& row = (*rows)[i];
    // Rows from a caster carry the count "0" and an index that starts at 1, unlike the receiver's
    // rows, which bring their own count.
    EXPECT_EQ(row.count, "0");
    EXPECT_EQ(row.index, QString::number(i + 1));
    EXPECT_EQ(row.mountPoint(), QStringLiteral("MP%1").arg(i + 1));
    // Lines are cut at the line feed, so the carriage return before it stays in the data.
    EXPECT_TRUE(row.data->endsWith(u'\r'));
    EXPECT_FALSE(row.isFormDevice);
  }
}

TEST(NtripSourceGetterTest, ReadsAFiveThousandRowTable) {
  TestCaster caster;
  ASSERT_TRUE(caster.listen());
  caster.setAnswer(TestCaster::sourceTable(5000));
  // Uses the default limits, because the 800 ms answer limit in quick could be too short for 5000
  // rows on a slow machine.
  const auto rows = fetch(caster.port(), NtripSourceSettings{});
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->size(), 5000);
  EXPECT_EQ(rows->last().index, "5000");
  EXPECT_EQ(rows->last().mountPoint(), "MP5000");
}

TEST(NtripSourceGetterTest, KeepsLinesWithBytesAbove127) {
  TestCaster caster;
  ASSERT_TRUE(caster.listen());
  caster.setAnswer(
      TestCaster::framed("STR;MP1;RTCM 3.2;\xe5\x8c\x97\xe4\xba\xac\r\n"
                         "STR;MP2;RTCM 3.2;caf\xff\r\n"));
  const auto rows = fetch(caster.port());
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->size(), 2);
  EXPECT_EQ(rows->at(0).data, QStringLiteral("STR;MP1;RTCM 3.2;北京\r"));
  EXPECT_EQ(rows->at(1).mountPoint(), "MP2");
  EXPECT_TRUE(rows->at(1).data->contains(QChar::ReplacementCharacter));
}

struct FailureCase {
  const char* name;
  TestCaster::Mode mode;
  // The limit on the answer in bytes. 1 << 20 is 1048576, far above 50 rows, so those cases can
  // end only by time-out; 1000 is small enough to be exceeded.
  qsizetype cap;
  NtripFetchError expected;
};

class NtripSourceGetterFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(NtripSourceGetterFailureTest, FailsLikeASocketError) {
  TestCaster caster;
  ASSERT_TRUE(caster.listen());
  // In answerAndHold the rows arrive but the connection stays open. Below the cap that must end as
  // a time-out, not as a finished table.
  caster.setAnswer(TestCaster::sourceTable(50), GetParam().mode);
  NtripSourceSettings settings = quick;
  settings.maxAnswerBytes = GetParam().cap;
  const auto rows = fetch(caster.port(), settings);
  ASSERT_FALSE(rows);
  EXPECT_EQ(rows.error().code, GetParam().expected) << rows.error().detail.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Casters, NtripSourceGetterFailureTest,
    ::testing::Values(FailureCase{"neverCloses", TestCaster::Mode::answerAndHold, 1 << 20,
                                  NtripFetchError::timedOut},
                      FailureCase{"silent", TestCaster::Mode::silent, 1 << 20,
                                  NtripFetchError::timedOut},
                      FailureCase{"pastTheCap", TestCaster::Mode::answerAndHold, 1000,
                                  NtripFetchError::tooLarge}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NtripSourceGetterTest, RefusedPortFailsToConnect) {
  const auto rows = fetch(refusedPort());
  ASSERT_FALSE(rows);
  EXPECT_EQ(rows.error().code, NtripFetchError::connectFailed);
}

TEST(NtripSourceGetterTest, StalledHandshakeEndsAtTheThreeSecondConnectLimit) {
  veyrun::emulator::StalledListener stalled;
  ASSERT_TRUE(stalled.listen(QHostAddress::LocalHost, 0));
  veyrun::test::SteppedClock clock;
  // Takes the default settings, since it is their connect limit that is being checked.
  NtripSourceGetter getter(clock);
  Started<veyrun::Result<QList<MountPointInfo>, NtripFetchError>> fetching(
      getter.get("127.0.0.1", stalled.port()));
  pass(clock, 2990ms);
  EXPECT_FALSE(fetching.done());
  // The fetch must end between 2990 and 3090 ms of stepped time, which brackets the 3 s limit
  // without relying on the exact step.
  ASSERT_TRUE(passUntil(
      clock, [&] { return fetching.done(); }, 100ms));
  ASSERT_FALSE(fetching.value());
  EXPECT_EQ(fetching.value().error().code, NtripFetchError::timedOut);
}

// getMountPoint: the caster first, the receiver when the caster cannot be read.
class MountPointFallbackTest : public ::testing::Test {
 protected:
  // The proxy must be bound to the receiver first, or a fallback would have no connection to write
  // its request to.
  void SetUp() override { ASSERT_TRUE(veyrun::test::await(proxy.init(receiver))); }
  QList<MountPointInfo> mountPoints(const QString& port) {
    return veyrun::test::await(proxy.getMountPoint("127.0.0.1", port));
  }
  // Picks out the source-table requests, so other commands written to the receiver do not disturb
  // the counts.
  QStringList getstrWrites() const { return receiver.written.filter("GETSTR"); }

  LogTestFolder folder;
  veyrun::QtTimerSource timers;
  FakeApnDatabase database;
  SourceTableReceiver receiver;
  // Declared last, so the log folder, timers, database and receiver exist before it and outlive
  // it.
  RtkProxy proxy{RtkProxyDeps{.timers = timers, .apnDatabase = database, .ntrip = quick}};
};

TEST_F(MountPointFallbackTest, AnAuthenticationPageGivesNoRowsAndNoFallback) {
  TestCaster caster;
  ASSERT_TRUE(caster.listen());
  // The page is a complete answer without STR lines, so the fetch succeeds with an empty list and
  // the receiver is not asked.
  caster.setAnswer("HTTP/1.1 401 Unauthorized\r\nContent-Length: 0\r\n\r\n");
  EXPECT_TRUE(mountPoints(QString::number(caster.port())).isEmpty());
  EXPECT_TRUE(getstrWrites().isEmpty());
}

TEST_F(MountPointFallbackTest, UnreadableCastersAskTheReceiver) {
  veyrun::emulator::StalledListener stalled;
  ASSERT_TRUE(stalled.listen(QHostAddress::LocalHost, 0));
  // Three texts are not valid ports: one is no number, one is empty, and 99999 is above 65535. The
  // other two fail at the socket, by refusal and by running into the connect limit.
  for (const QString& port : {QString("abc"), QString(""), QString("99999"),
                              QString::number(refusedPort()), QString::number(stalled.port())}) {
    receiver.written.clear();
    const auto rows = mountPoints(port);
    ASSERT_EQ(getstrWrites().size(), 1) << port.toStdString();
    // The port text is passed on unchanged, even when it is not a number.
    EXPECT_EQ(getstrWrites().front(),
              toRtkCmd(Command{.name = "GETSTR", .body = fieldsOf({"127.0.0.1", port})}));
    ASSERT_EQ(rows.size(), 2) << port.toStdString();
    EXPECT_TRUE(rows.front().isFormDevice);
    EXPECT_EQ(rows.back().mountPoint(), "DEV2");
  }
  const QString log = QString::fromUtf8(folder.read("rtk_0.txt"));
  EXPECT_TRUE(log.contains("getMountPoint")) << log.toStdString();
  EXPECT_TRUE(log.contains("---onError---"));
}

TEST_F(MountPointFallbackTest, Str2StrServesItsMountPointAndStoppedItFallsBack) {
  // This test needs the external str2str program and is skipped on machines without it.
  if (!veyrun::emulator::Str2StrCaster::isInstalled()) GTEST_SKIP() << "str2str not installed";
  veyrun::emulator::Str2StrCaster caster;
  ASSERT_TRUE(caster.start()) << caster.output().toStdString();
  const QString port = QString::number(caster.casterPort());
  const auto rows = mountPoints(port);
  ASSERT_EQ(rows.size(), 1) << caster.output().toStdString();
  EXPECT_EQ(rows.front().mountPoint(), "RTCM32GGB");
  EXPECT_EQ(rows.front().index, "1");
  EXPECT_EQ(rows.front().count, "0");
  EXPECT_TRUE(getstrWrites().isEmpty());
  // Stopping the caster makes the same port unreadable, so the second ask must fall back. No
  // request had been written before, so a count of 1 belongs to this call.
  caster.stop();
  const auto fallback = mountPoints(port);
  EXPECT_EQ(getstrWrites().size(), 1);
  ASSERT_EQ(fallback.size(), 2);
  EXPECT_EQ(fallback.front().mountPoint(), "DEV1");
}

}  // namespace
}  // namespace kavo::test
