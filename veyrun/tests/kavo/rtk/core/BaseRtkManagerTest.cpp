/*
 * Checks how the manager matches commands with replies. A command writes one sentence with a
 * checksum and leaves a pending entry, which a matching record, an acknowledgement or its timer
 * removes. The tests start a task, feed a reply through receive() or advance the manual timers,
 * and then read the outcome with result(). Time never moves by itself here, so a task must have
 * been given a way to end before result() waits for it. The last tests cover fields that cannot be
 * sent and the masking of passwords.
 */
#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>
#include <QDir>
#include <QDirIterator>
#include <QFile>

#include "RtkTestDoubles.h"
#include "kavo/common/log/LogWriteExt.h"
#include "kavo/common/log/OvLogWriter.h"
#include "kavo/rtk/core/BaseRtkManager.h"
#include "kavo/rtk/core/RtkConsole.h"
#include "support/LogLines.h"
#include "support/ManualTimerSource.h"
#include "support/TempFolders.h"

namespace kavo {
namespace {

using namespace std::chrono_literals;

class BaseRtkManagerTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running with an unbound manager.
  void SetUp() override {
    auto connected = manager.init(connection);
    ASSERT_TRUE(QCoro::waitFor(connected));
  }
  // Delivers the chunk as the link does and runs the dispatches it schedules.
  void receive(const QString& chunk) {
    connection.feed(chunk);
    test::drainEvents();
  }
  // Builds a receiver sentence with the encoder used for commands, so its checksum is valid. The
  // fields "0", "cmnet", "", "" under the name APN give "$OV,APN,0,cmnet,,*" and two checksum
  // digits.
  static QString reply(const char* name, const QStringList& fields) {
    return toRtkCmd(Command{.name = name, .body = fieldsOf(fields)});
  }

  veyrun::test::TempFolders folders;
  veyrun::test::ManualTimerSource timers;
  test::FakeConnection connection;
  // Declared last, so it is destroyed before the timers and the connection it works with.
  test::RoutingManager manager{timers};
};

template <class T>
T result(QCoro::Task<T>& task) {
  // Runs the event loop until the task ends. If neither a reply nor a timer step has completed the
  // task, this waits forever.
  return QCoro::waitFor(task);
}

TEST_F(BaseRtkManagerTest, GetApnResolvesWithTheReplyAndALaterAckChangesNothing) {
  auto apn = manager.getApn();
  // The sentence is written before the task first suspends, so it can be checked at once. The
  // digits 3c are the XOR of the characters between '$' and '*'.
  EXPECT_EQ(connection.written, QStringList{"$OV,APNGET*3c"});
  // The reply's name differs from the command's: APN answers APNGET.
  receive(reply("APN", {"0", "cmnet", "", ""}));
  const auto got = result(apn);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->apn, "cmnet");
  EXPECT_EQ(manager.pendingCount(), 0u);
  receive(reply("APNGET", {"ACK"}));
  EXPECT_EQ(manager.pendingCount(), 0u);
  // Completing the command must also remove its timer, or a time-out would still fire for a
  // finished call.
  EXPECT_EQ(timers.pendingCount(), 0u);
}

TEST_F(BaseRtkManagerTest, AReplyAfterTheTimeOutChangesNothing) {
  auto apn = manager.getApn();
  timers.advance(15000ms);
  receive(reply("APN", {"0", "late", "", ""}));
  const auto got = result(apn);
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error().code, CommandError::timeout());
  EXPECT_EQ(manager.pendingCount(), 0u);
  // The late record must not be kept for the next call, which has to get "fresh" and not "late".
  auto next = manager.getApn();
  receive(reply("APN", {"0", "fresh", "", ""}));
  EXPECT_EQ(result(next)->apn, "fresh");
}

TEST_F(BaseRtkManagerTest, OneReplyResolvesEveryPendingCallOfItsName) {
  auto first = manager.getVersion();
  auto second = manager.getVersion();
  auto other = manager.getMccMnc();
  // One VER record completes both version calls, while the COPS call stays as the single pending
  // entry.
  receive(reply("VER", {"", "172", "1", "100", "2", "7123"}));
  EXPECT_EQ(result(first)->softwareVersion, "172");
  EXPECT_EQ(result(second)->softwareVersion, "172");
  EXPECT_EQ(manager.pendingCount(), 1u);
  receive(reply("COPS", {"0", "22201"}));
  // The network code is kept as text, so "22201" gives "01" with its leading zero.
  EXPECT_EQ(result(other)->mnc, "01");
}

TEST_F(BaseRtkManagerTest, RecordsOfAnotherTypeOrForAnAcknowledgedCommandCompleteNothing) {
  auto apn = manager.getApn();
  auto recover = manager.recover();
  // Both records carry the name of a pending command but the wrong type, so neither may complete
  // it.
  manager.notifyCallbackData("APNGET", std::make_shared<const MccMnc>());
  manager.notifyCallbackData("ROVER", std::make_shared<const ApnInfo>());
  // getApn() needs a data record, so a bare acknowledgement leaves it pending. For recover() the
  // acknowledgement is itself the answer, and a NACK completes it with accepted set to false.
  receive(reply("APNGET", {"ACK"}));
  EXPECT_EQ(manager.pendingCount(), 2u);
  receive(reply("ROVER", {"NACK"}));
  const auto refused = result(recover);
  ASSERT_TRUE(refused);
  EXPECT_FALSE(refused->accepted);
  receive(reply("APN", {"0", "x", "", ""}));
  EXPECT_TRUE(result(apn));
}

TEST_F(BaseRtkManagerTest, AckAcceptsAndNackRefusesWithoutAnError) {
  auto accepted = manager.satelliteInfo(true);
  auto refused = manager.testServer();
  // The two sentences arrive in one chunk with no line break between them, so the framing has to
  // separate them.
  receive(reply("SATEGSV", {"ACK"}) + reply("TSERVER", {"NACK"}));
  const auto yes = result(accepted);
  const auto no = result(refused);
  ASSERT_TRUE(yes && no);
  EXPECT_TRUE(yes->accepted);
  EXPECT_FALSE(no->accepted);
}

TEST_F(BaseRtkManagerTest, EachOperationWritesItsFieldsAndTimesOutOnTime) {
  // One operation with the sentence it should write, without the checksum, and its time limit. The
  // call is reduced to Task<bool> so that operations with different result types fit in one table.
  struct Case {
    const char* label;
    std::function<QCoro::Task<bool>(BaseRtkManager&)> call;
    QString wire;
    std::chrono::milliseconds timeout;
  };
  // Yields true only when the command ended by time-out. The task is taken by value so that the
  // coroutine frame owns it across the suspension.
  const auto failed = [](auto task) -> QCoro::Task<bool> {
    const auto done = co_await std::move(task);
    co_return !done && done.error().code == CommandError::timeout();
  };
  // The two "9" values do not appear in the expected sentence, which carries a fixed 1,200 in
  // their place.
  PPKInfo ppk{.first = "9",
              .second = "9",
              .frequency = "5",
              .latitude = "22.5",
              .longitude = "113.9",
              .height = "40"};
  NTripInfo caster;
  caster.host = "caster.example";
  caster.port = "2101";
  caster.mountPoint = "MP";
  caster.username = "me";
  caster.password = "pw";
  // The source-table request, the last row, has a limit of 10 s; the others have 15 s.
  const std::vector<Case> cases = {
      {"getApn", [&](auto& m) { return failed(m.getApn()); }, "$OV,APNGET", 15000ms},
      {"getIMSI", [&](auto& m) { return failed(m.getIMSI()); }, "$OV,IMSIGET", 15000ms},
      {"getIMEI", [&](auto& m) { return failed(m.getIMEI()); }, "$OV,IMEIGET", 15000ms},
      {"getCCID", [&](auto& m) { return failed(m.getCCID()); }, "$OV,CCIDGET", 15000ms},
      {"getVersion", [&](auto& m) { return failed(m.getVersion()); }, "$OV,GETVER", 15000ms},
      {"getMccMnc", [&](auto& m) { return failed(m.getMccMnc()); }, "$OV,COPSGET", 15000ms},
      {"upgrade", [&](auto& m) { return failed(m.upgrade()); }, "$OV,UPGRADE", 15000ms},
      {"testServer", [&](auto& m) { return failed(m.testServer()); }, "$OV,TSERVER", 15000ms},
      {"satelliteInfo off", [&](auto& m) { return failed(m.satelliteInfo(false)); },
       "$OV,SATEGSV,0", 15000ms},
      {"recover", [&](auto& m) { return failed(m.recover()); }, "$OV,ROVER", 15000ms},
      {"setPPK", [&](auto& m) { return failed(m.setPPK(ppk)); }, "$OV,SPPK,1,200,5,22.5,113.9,40",
       15000ms},
      {"getNTrip", [&](auto& m) { return failed(m.getNTrip()); }, "$OV,MNTRIPMES", 15000ms},
      {"setNTrip", [&](auto& m) { return failed(m.setNTrip(caster)); },
       "$OV,NTRIP,caster.example,2101,MP,me,pw", 15000ms},
      {"setApn", [&](auto& m) { return failed(m.setApn("12345", "", "0")); },
       "$OV,APNMES,12345,0,,", 15000ms},
      {"source table",
       [&](auto& m) { return failed(m.getMountPointFromDevice("caster.example", "2101")); },
       "$OV,GETSTR,caster.example,2101", 10000ms},
  };
  // The cases share one manager, so each must leave nothing pending, or the next case's count of 1
  // would be wrong.
  for (const auto& c : cases) {
    connection.written.clear();
    auto task = c.call(manager);
    ASSERT_EQ(connection.written.size(), 1) << c.label;
    const QString sent = connection.written[0];
    // The last three characters are '*' and two checksum digits. The checksum covers the text
    // after '$', hence sliced(1) below.
    EXPECT_EQ(sent.left(sent.size() - 3), c.wire) << c.label;
    EXPECT_EQ(sent.right(3), "*" + encodeCheckSum(QStringView(c.wire).sliced(1))) << c.label;
    // An acknowledgement of the source-table fetch must not complete it either.
    receive(reply("GETSTR", {"ACK"}));
    // Stops 1 ms short of the limit, 14999 ms for most commands, so that a timer firing early is
    // caught as well as one firing late.
    timers.advance(c.timeout - 1ms);
    EXPECT_EQ(manager.pendingCount(), 1u) << c.label;
    timers.advance(1ms);
    EXPECT_EQ(manager.pendingCount(), 0u) << c.label;
    EXPECT_TRUE(result(task)) << c.label;
  }
}

TEST_F(BaseRtkManagerTest, WriteFailureFailsAtOnceAndTheEntryWaitsForItsTimer) {
  connection.failWrites = true;
  auto upgrade = manager.upgrade();
  // No timer is advanced before this, so the failure must come from the write callback itself.
  const auto failed = result(upgrade);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().code, CommandError::writeError());
  EXPECT_EQ(manager.pendingCount(), 1u);
  // The caller already has its error; this acknowledgement must not remove the entry, which goes
  // when its timer fires.
  receive(reply("UPGRADE", {"ACK"}));
  EXPECT_EQ(manager.pendingCount(), 1u);
  timers.advance(15000ms);
  EXPECT_EQ(manager.pendingCount(), 0u);
}

TEST(BaseRtkManagerUnboundTest, WithoutAConnectionNothingIsWrittenAndTheCommandTimesOut) {
  test::ConsoleCapture console;
  veyrun::test::ManualTimerSource timers;
  BaseRtkManager manager(timers);
  auto version = manager.getVersion();
  timers.advance(15000ms);
  const auto done = result(version);
  ASSERT_FALSE(done);
  EXPECT_EQ(done.error().code, CommandError::timeout());
  EXPECT_EQ(console.lines,
            (QStringList{"output command :$OV,GETVER*22", "Command GETVER timeout"}));
}

TEST_F(BaseRtkManagerTest, RefusesFieldsTheProtocolCannotCarry) {
  // Each value holds a character that is reserved in the sentence format or lies outside ASCII. A
  // comma, for instance, would split one field into two, and '*' would start the checksum early.
  const std::vector<std::pair<const char*, QString>> cases = {
      {"comma", "a,b"},
      {"star", "a*12"},
      {"dollar", "$GPGGA"},
      {"hash", "#x"},
      {"carriage return", "a\rb"},
      {"line feed", "a\n"},
      {"non-ascii", QString::fromUtf8("pässword")},
      {"above 255", QString::fromUtf8("密码")},
  };
  for (const auto& [label, value] : cases) {
    connection.written.clear();
    NTripInfo caster;
    caster.host = "caster.example";
    caster.port = "2101";
    caster.mountPoint = "MP";
    caster.username = "me";
    caster.password = value;
    auto task = manager.setNTrip(caster);
    const auto done = result(task);
    ASSERT_FALSE(done) << label;
    EXPECT_EQ(done.error().code, CommandError::writeError()) << label;
    EXPECT_TRUE(connection.written.isEmpty()) << label;
    // The refusal comes before the command is registered, so no entry or timer is left behind.
    EXPECT_EQ(manager.pendingCount(), 0u) << label;
  }
  const QStringList lines = veyrun::test::logLines(folders.get().appSupport, "rtk_0.txt");
  ASSERT_EQ(lines.size(), qsizetype(cases.size()));
  // The password is the fifth field after host, port, mount point and user name. The log gives the
  // position and must not show the value.
  EXPECT_TRUE(lines[0].contains("field 5")) << lines[0].toStdString();
  for (const auto& line : lines) EXPECT_FALSE(line.contains("a,b") || line.contains("ssword"));
}

TEST_F(BaseRtkManagerTest, PasswordsReachNoConsoleLineAndNoLogFile) {
  test::ConsoleCapture console;
  const QString secret = "Zq7secretPw";
  NTripInfo caster;
  caster.host = "caster.example";
  caster.port = "2101";
  caster.mountPoint = "MP";
  caster.username = "me";
  caster.password = secret;
  auto ntrip = manager.setNTrip(caster);
  // setApn() takes the password before the user name, while the sentence carries the user name
  // first, as the comparison below shows.
  auto apn = manager.setApn("cmnet", secret, "me");
  // Proves that the real password goes out on the wire, so the later searches look for something
  // that was actually handled.
  EXPECT_TRUE(connection.written[0].contains(secret));
  EXPECT_EQ(connection.written[1],
            toRtkCmd(Command{.name = "APNMES", .body = Fields{"cmnet", "me", secret, {}}}));
  // The receiver echoes the password back, so received sentences and decoded records need masking
  // as much as sent ones.
  receive(reply("NTRIPMES", {"0", "caster.example", "2101", "MP", "me", secret}) +
          reply("APN", {"0", "cmnet", "me", secret}));
  for (const auto& piece : manager.dispatched) {
    const InfoPtr record = DecodeManager::instance().tryDecode(*decodeToCommand(piece));
    qCDebug(rtkConsole).noquote() << "tryDecode:" + record->toString();
  }
  // The NTRIPMES record does not complete setNTrip(), so this step ends it and result() below can
  // return.
  timers.advance(15000ms);
  writeRtkLog(manager, QStringLiteral("end of test"));
  EXPECT_FALSE(result(ntrip));
  ASSERT_GE(console.lines.size(), 4);
  EXPECT_TRUE(
      console.lines[0].startsWith("output command :$OV,NTRIP,caster.example,2101,MP,me,***"))
      << console.lines[0].toStdString();
  EXPECT_TRUE(console.lines[1].startsWith("output command :$OV,APNMES,cmnet,me,***,"))
      << console.lines[1].toStdString();
  for (const auto& line : console.lines) EXPECT_FALSE(line.contains(secret)) << line.toStdString();
  (void)veyrun::test::logLines(folders.get().appSupport, "rtk_0.txt");
  QDirIterator files(folders.get().appSupport, QDir::Files, QDirIterator::Subdirectories);
  int read = 0;
  while (files.hasNext()) {
    QFile file(files.next());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains(secret.toUtf8())) << file.fileName().toStdString();
    ++read;
  }
  // Without this the test would pass when no log file exists, as the loop would have checked
  // nothing.
  EXPECT_GT(read, 0);
}

}  // namespace
}  // namespace kavo
