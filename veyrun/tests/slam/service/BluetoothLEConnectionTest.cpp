/*
 * Runs the Bluetooth connection of a scanner against a scripted peer and a clock that the tests
 * step themselves. The script says how the peer connects, which services it has and what it
 * answers, and it records reads and writes with their times. Each test builds a connection, runs
 * its operations to their end with runOn, and then compares results, script records, progress
 * texts and traces. Results are nested: the outer layer says whether the operation ended, the next
 * whether it failed, and the innermost holds the value. Operations other than connect are expected
 * to follow it, since it discovers the service they use.
 */
#include "slam/service/BluetoothLEConnection.h"

#include <iostream>

#include <QLoggingCategory>

#include <gtest/gtest.h>

#include "slam/service/WifiProvisioningText.h"
#include "slam/service/ble/FakeGattPeer.h"
#include "slam/service/ble/SteppedClock.h"
#include "support/LogLines.h"
#include "support/TempFolders.h"
#include "utils/LogCapture.h"

namespace veyrun {
namespace {

using namespace std::chrono_literals;
using test::ConnectOutcome;
using test::PeerScript;
using test::ReadAnswer;
using test::runOn;

const QString linkCategory = QStringLiteral("veyrun.slam.ble");
const QString listUuid = provisioning::wifiListUuid.toString();
const QString statusUuid = provisioning::wifiStatusUuid.toString();
const QString configUuid = provisioning::wifiConfigUuid.toString();
const QString controlUuid = provisioning::wifiControlUuid.toString();
const QString historyUuid = provisioning::wifiHistoryUuid.toString();

class BluetoothLEConnectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QLoggingCategory::setFilterRules(QStringLiteral("veyrun.slam.ble.debug=true"));
    // Set before build(), so a test can still replace services or answers before it connects.
    script->services = test::provisioningServices();
  }
  void TearDown() override {
    // Destroys the connection, and the peer it owns, while the clock, decoders and script they
    // work with are still alive.
    connection.reset();
    QLoggingCategory::setFilterRules(QString());
  }

  // Creates the connection without connecting, so a test can listen, hold or fail the connect
  // itself. A second call replaces the earlier connection but keeps the same script and its
  // counts.
  void build() {
    auto link = std::make_unique<test::FakeGattPeer>(script, clock);
    // The raw pointer is taken before ownership moves into the connection. It is valid only as
    // long as that connection lives.
    peer = link.get();
    connection = std::make_unique<BluetoothLEConnection>(QStringLiteral("TRN02K0042"),
                                                         std::move(link), clock, decoders);
    progressSubscription =
        connection->data().listen([this](const QString& text) { progress.append(text); });
  }
  // Builds, connects and checks that discovery ran.
  void buildConnected() {
    build();
    const auto connected = runOn(clock, connection->connect());
    ASSERT_TRUE(connected.has_value());
    ASSERT_TRUE(connected->has_value()) << connected->error().detail.toStdString();
    // False means that this call did the connecting itself; true is the answer when a connect had
    // already been made or begun.
    ASSERT_FALSE(**connected);
  }
  [[nodiscard]] QStringList rtkLog() const {
    return test::logLines(folders.get().appSupport, QStringLiteral("rtk_0.txt"));
  }

  const test::TempFolders folders;
  test::SteppedClock clock;
  DecodeManager decoders;
  // Shared with the peer, so answers changed after connecting still take effect and the records
  // can be read at any time.
  std::shared_ptr<PeerScript> script = std::make_shared<PeerScript>();
  test::FakeGattPeer* peer = nullptr;
  std::unique_ptr<BluetoothLEConnection> connection;
  QStringList progress;
  Subscription progressSubscription;
};

TEST_F(BluetoothLEConnectionTest, connectDiscoversTheServiceAndReportsEachStep) {
  const test::LogCapture console(linkCategory);
  buildConnected();
  EXPECT_TRUE(connection->isConnected());
  // Stays true after the connect has succeeded; it does not mark only the time of the attempt.
  EXPECT_TRUE(connection->isConnecting());
  ASSERT_TRUE(connection->service());
  EXPECT_EQ(connection->service()->uuid, provisioning::serviceUuid);
  EXPECT_EQ(connection->name(), "TRN02K0042");

  const QStringList reported{"discover services...", "subscribe services...",
                             "subscribe service 00001800-0000-1000-8000-00805f9b34fb",
                             "subscribe service 00006a01-0000-1000-8000-00805f9b34fb"};
  EXPECT_EQ(progress, reported);
  QStringList logged;
  // Drops the first 27 characters, the part that changes with the time, so that the rest can be
  // compared exactly.
  for (const QString& line : rtkLog()) logged.append(line.mid(27));  // after the time stamp
  QStringList expectedLog;
  for (const QString& text : reported) {
    expectedLog.append("BluetoothLEConnection:updateInfo " + text);
  }
  EXPECT_EQ(logged, expectedLog);

  const QStringList& lines = console.lines();
  EXPECT_TRUE(lines.contains("mtu:23")) << lines.join('|').toStdString();
  // The peer refuses a larger MTU by default. That is only traced: the connect still succeeds and
  // the MTU stays at 23.
  EXPECT_TRUE(lines.contains("requestMtu:refused")) << lines.join('|').toStdString();
  EXPECT_TRUE(
      lines.contains(QStringLiteral("[bluetooth] 服务,notify:00006a07-0000-1000-8000-00805f9b34fb "
                                    "true, write:false ")));
  EXPECT_TRUE(
      lines.contains(QStringLiteral("[bluetooth] 服务,notify:00006a04-0000-1000-8000-00805f9b34fb "
                                    "false, write:true ")));
  EXPECT_EQ(script->mtuRequests, 1);
  EXPECT_EQ(script->notificationSwitches, 0);  // nothing is subscribed
}

TEST_F(BluetoothLEConnectionTest, aSecondConnectReturnsAtOnceWithoutASecondConnection) {
  buildConnected();
  const auto again = runOn(clock, connection->connect());
  ASSERT_TRUE(again && *again);
  EXPECT_TRUE(**again);
  EXPECT_EQ(script->connectCalls, 1);
  // Still the four texts of the first connect, so the second one ran no discovery.
  EXPECT_EQ(progress.size(), 4);
}

TEST_F(BluetoothLEConnectionTest, aConnectStillUnderWayAnswersTrueToASecondCall) {
  script->connect = ConnectOutcome::hold;
  build();
  // Kept without running it to its end. The call must mark the connection as connecting at once,
  // or the second call would start another attempt.
  auto first = connection->connect();
  const auto second = runOn(clock, connection->connect());
  ASSERT_TRUE(second && *second);
  EXPECT_TRUE(**second);
  EXPECT_EQ(script->connectCalls, 1);
  // Releases the held attempt; without it the first connect would have no outcome to wait for.
  connection->disconnect();
  const auto ended = runOn(clock, std::move(first));
  ASSERT_TRUE(ended);
  // The attempt ended by disconnect reaches discovery on a link that is down: an error.
  ASSERT_FALSE(ended->has_value());
  EXPECT_EQ(ended->error().code, BleErrorCode::discoveryFailed);
  // The object stays usable only for nothing: no service, every operation empty.
  const auto networks = runOn(clock, connection->getWiFiList());
  ASSERT_TRUE(networks && *networks);
  EXPECT_TRUE((*networks)->isEmpty());
}

// These two outcomes are no errors: connect ends with false, the same value as after a success, so
// callers have to look at isConnected() or service() to tell them apart. isConnecting() is false
// again.
TEST_F(BluetoothLEConnectionTest, timeOutOrNoAdapterEndsConnectWithFalseAndNoDiscovery) {
  for (const ConnectOutcome outcome : {ConnectOutcome::timeout, ConnectOutcome::noAdapter}) {
    script->connect = outcome;
    progress.clear();
    build();
    const auto connected = runOn(clock, connection->connect());
    ASSERT_TRUE(connected && *connected);
    EXPECT_FALSE(**connected);
    EXPECT_FALSE(connection->isConnecting());
    EXPECT_FALSE(connection->isConnected());
    EXPECT_FALSE(connection->service());
    EXPECT_TRUE(progress.isEmpty());
    const auto status = runOn(clock, connection->getWiFiStatus());
    ASSERT_TRUE(status && *status);
    // Without a service the status is an empty value and not an error.
    EXPECT_FALSE(**status);
  }
}

// Any connect error other than the two above does not stop the connect. A link that is already up
// is the case here: the error text is traced, the MTU of 247 is granted and the service is found.
TEST_F(BluetoothLEConnectionTest, anotherConnectErrorIsTracedAndDiscoveryStillRuns) {
  script->connect = ConnectOutcome::errorThenDiscovery;
  script->grantedMtu = 247;
  const test::LogCapture console(linkCategory);
  buildConnected();
  EXPECT_TRUE(console.lines().contains("connect:already connected"));
  EXPECT_TRUE(console.lines().contains("requestMtu:247"));
  EXPECT_TRUE(console.lines().contains("mtu:247"));
  EXPECT_TRUE(connection->service());
}

TEST_F(BluetoothLEConnectionTest, aFailedDiscoveryIsAnErrorToTheCaller) {
  script->discoveryError = GattError{GattErrorCode::discoveryFailed, QStringLiteral("GATT 133")};
  build();
  const auto connected = runOn(clock, connection->connect());
  ASSERT_TRUE(connected);
  ASSERT_FALSE(connected->has_value());
  EXPECT_EQ(connected->error().code, BleErrorCode::discoveryFailed);
  // The peer's own text is kept in the detail, so the cause reaches the caller.
  EXPECT_TRUE(connected->error().detail.contains("GATT 133"));
}

TEST_F(BluetoothLEConnectionTest, theDeviceGoingAwayClearsConnected) {
  buildConnected();
  peer->dropLink();
  EXPECT_FALSE(connection->isConnected());
  EXPECT_TRUE(connection->isConnecting());  // the object is not connected again
}

// One scan line with tab-separated address, frequency, level, flags and name. For i = 3 it holds
// address 02:00:00:00:00:03, level -53 and name net03. Two-digit padding keeps lines equally long,
// 39 bytes with the default flags, which the length sums below rely on.
QByteArray fillerNetwork(int i, const QByteArray& flags = "[ESS]") {
  return QStringLiteral("02:00:00:00:00:%1\t2437\t-%2\t")
             .arg(i, 2, 10, QLatin1Char('0'))
             .arg(50 + i)
             .toUtf8() +
         flags + QStringLiteral("\tnet%1\n").arg(i, 2, 10, QLatin1Char('0')).toUtf8();
}

// 1,500 bytes of scan text whose Chinese SSID has its second character across the first
// 511-byte boundary.
QByteArray scanTextAcrossChunks() {
  QByteArray text = "bssid / frequency / signal level / flags / ssid\n";
  text += "02:00:00:00:00:01\t2412\t-71\t[WPA2-PSK-CCMP][ESS]\tOffice\n";
  const QByteArray lead = "02:00:00:00:00:02\t5180\t-38\t[WPA2-PSK-CCMP][ESS]\t";
  // The second character's three bytes start one byte before the boundary.
  const qsizetype chineseAt = 511 - 1 - 3 - lead.size();
  int i = 3;
  while (text.size() + 2 * fillerNetwork(i).size() < chineseAt) text += fillerNetwork(i++);
  // One network's flags take up the slack.
  const qsizetype slack = chineseAt - text.size() - fillerNetwork(i).size();
  text += fillerNetwork(i++, "[ESS]" + QByteArray(slack, ' '));
  text += lead + QStringLiteral("实验室网络").toUtf8() + "\n";
  while (text.size() + fillerNetwork(i).size() < 1400) text += fillerNetwork(i++);
  const QByteArray last = "02:00:00:00:00:99\t2462\t-45\t[ESS]";
  const QByteArray ssid = "\tCafe\n";
  // Spaces after the flags bring the total to exactly 1500 bytes. At -45 this network is the
  // second strongest, as the fillers start at -53 and get weaker.
  text += last + QByteArray(1500 - text.size() - last.size() - ssid.size(), ' ') + ssid;
  return text;
}

TEST_F(BluetoothLEConnectionTest, aScanTextInThreeChunksKeepsAChineseSsidIntact) {
  const QByteArray text = scanTextAcrossChunks();
  ASSERT_EQ(text.size(), 1500);
  ASSERT_EQ(text.indexOf(QStringLiteral("验").toUtf8()), 510);
  // Decoded alone, the first chunk would fail.
  ASSERT_EQ(decodeStrictUtf8(text.left(511)), std::nullopt);
  // 511 + 511 + 478 = 1500. The two full chunks each call for another read, and the shorter third
  // one ends the text.
  script->queueChunks(listUuid, text, {511, 511, 478});
  buildConnected();
  const test::LogCapture console(linkCategory);
  const auto networks = runOn(clock, connection->getWiFiList());
  ASSERT_TRUE(networks && *networks) << (*networks).error().detail.toStdString();
  const QList<DeviceWiFiResult>& list = **networks;
  for (const DeviceWiFiResult& network : list)
    std::cout << network.toString().toStdString() << "\n";
  ASSERT_GE(list.size(), 3);
  EXPECT_EQ(list[0].ssid, QStringLiteral("实验室网络"));
  EXPECT_EQ(list[0].level, -38);
  EXPECT_EQ(list[1].ssid, "Cafe");
  // The result is ordered from the strongest signal to the weakest, whatever the order in the scan
  // text; equal levels are allowed.
  for (qsizetype i = 1; i < list.size(); ++i) EXPECT_GE(list[i - 1].level, list[i].level);

  // "scan" with response first, then three reads at least 10 ms apart.
  const auto writes = script->writesTo(listUuid);
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0].bytes, "scan");
  EXPECT_EQ(writes[0].mode, GattWriteMode::withResponse);
  const auto reads = script->readsOf(listUuid);
  ASSERT_EQ(reads.size(), 3u);
  // Times come from the stepped clock, so the pause is measured without the test really waiting.
  EXPECT_GE(reads[1].at - reads[0].at, 10ms);
  EXPECT_GE(reads[2].at - reads[1].at, 10ms);
  EXPECT_EQ(console.lines(),
            (QStringList{"StringBuffer:length:511 mtu:511", "StringBuffer:length:511 mtu:511",
                         "StringBuffer:length:478 mtu:511"}));
}

TEST_F(BluetoothLEConnectionTest, aFullChunkIsFollowedByAnotherReadThatMayBeEmpty) {
  const QByteArray header = "network id / ssid / bssid / flags\n";
  // The name fills the text to exactly one chunk: a 34-byte header, "0" and a tab, 474 characters
  // and a newline make 511.
  QByteArray text = header + "0\t" + QByteArray(511 - header.size() - 3, 'h') + "\n";
  ASSERT_EQ(text.size(), 511);
  script->reads[historyUuid] = {ReadAnswer::bytes(text), ReadAnswer::bytes({})};
  buildConnected();
  const test::LogCapture console(linkCategory);
  const auto saved = runOn(clock, connection->getWiFiHistory());
  ASSERT_TRUE(saved && *saved);
  ASSERT_EQ((*saved)->size(), 1);
  EXPECT_EQ((*saved)->at(0).ssid.size(), 511 - header.size() - 3);
  // A full chunk cannot show whether the text ends there, so a second read is needed; its empty
  // answer ends the text without an error.
  EXPECT_EQ(script->readsOf(historyUuid).size(), 2u);
  EXPECT_EQ(console.lines(), (QStringList{"StringBuffer:length:511 mtu:511", "StringBuffer:null"}));
}

TEST_F(BluetoothLEConnectionTest, aPeerThatAlwaysAnswersFullChunksIsCutOffAtTheCap) {
  // Given for every read once the queue is empty, so no short chunk ever comes to end the text.
  script->afterQueue[historyUuid] = QByteArray(511, 'a');
  buildConnected();
  const auto saved = runOn(clock, connection->getWiFiHistory());
  ASSERT_TRUE(saved) << "the read did not end";
  ASSERT_FALSE(saved->has_value());
  // In numbers: 128 * 511 = 65408 is still within 65536, while 129 * 511 = 65919 is not.
  EXPECT_EQ(saved->error().code, BleErrorCode::textTooLong);
  // 128 full chunks fit in 64 KiB; the 129th passes it.
  EXPECT_EQ(script->readsOf(historyUuid).size(), 129u);
}

// Covers both ways of reading: the history is collected from chunks and the status is a single
// read. Bytes that are not valid UTF-8 fail the operation instead of being replaced. The byte c3
// opens a two-byte character that the newline then breaks off.
TEST_F(BluetoothLEConnectionTest, answersThatAreNotUtf8AreErrors) {
  script->reads[historyUuid] = {ReadAnswer::bytes("network id / ssid\n0\t\xff\xfe\n")};
  script->reads[statusUuid] = {ReadAnswer::bytes("ssid=\xc3\n")};
  buildConnected();
  const auto saved = runOn(clock, connection->getWiFiHistory());
  ASSERT_TRUE(saved);
  ASSERT_FALSE(saved->has_value());
  EXPECT_EQ(saved->error().code, BleErrorCode::notUtf8);
  const auto status = runOn(clock, connection->getWiFiStatus());
  ASSERT_TRUE(status);
  ASSERT_FALSE(status->has_value());
  EXPECT_EQ(status->error().code, BleErrorCode::notUtf8);
}

TEST_F(BluetoothLEConnectionTest, theDeviceGoneInMidReadIsAnErrorAndLeavesTheLinkDown) {
  // The first chunk is full, so a second read follows and meets the lost device. The 511 bytes
  // already received are not returned as a partial list.
  script->reads[listUuid] = {ReadAnswer::bytes(QByteArray(511, 'a')), ReadAnswer::gone()};
  buildConnected();
  const auto networks = runOn(clock, connection->getWiFiList());
  ASSERT_TRUE(networks);
  ASSERT_FALSE(networks->has_value());
  EXPECT_EQ(networks->error().code, BleErrorCode::readFailed);
  EXPECT_FALSE(connection->isConnected());
  const auto again = runOn(clock, connection->getWiFiHistory());
  ASSERT_TRUE(again);
  // A lost link gives an error, unlike a service that was never found, which gives an empty
  // result.
  EXPECT_FALSE(again->has_value());
}

TEST_F(BluetoothLEConnectionTest, aReadErrorReachesTheCaller) {
  script->reads[statusUuid] = {ReadAnswer::error(QStringLiteral("ATT error 0x0e"))};
  buildConnected();
  const auto status = runOn(clock, connection->getWiFiStatus());
  ASSERT_TRUE(status);
  ASSERT_FALSE(status->has_value());
  EXPECT_EQ(status->error().code, BleErrorCode::readFailed);
  EXPECT_TRUE(status->error().detail.contains("ATT error 0x0e"))
      << status->error().detail.toStdString();
}

TEST_F(BluetoothLEConnectionTest, theStatusIsReadOnceAndAnEmptyTextGivesNone) {
  script->reads[statusUuid] = {
      ReadAnswer::bytes("ssid=实验室\nip_address=192.168.4.2\nwpa_state=COMPLETED\nmode=ap\n"),
      ReadAnswer::bytes({})};
  buildConnected();
  const auto status = runOn(clock, connection->getWiFiStatus());
  ASSERT_TRUE(status && *status && **status);
  EXPECT_EQ((**status)->ssid, QStringLiteral("实验室"));
  EXPECT_EQ((**status)->ip, "192.168.4.2");
  EXPECT_EQ((**status)->state, WpaState::COMPLETED);
  EXPECT_EQ((**status)->mode, WpaMode::ap);
  // The status takes one read and no follow-up, unlike the list and the history.
  EXPECT_EQ(script->readsOf(statusUuid).size(), 1u);
  const auto empty = runOn(clock, connection->getWiFiStatus());
  ASSERT_TRUE(empty && *empty);
  // An empty text is a success that holds no status, so callers have to check the inner value as
  // well.
  EXPECT_FALSE(**empty);
}

// The network is addressed by its index alone; the name does not appear in the command. Removing
// and saving are two writes to the same characteristic, in this order and at least 100 ms apart.
TEST_F(BluetoothLEConnectionTest, removeWritesTheNumberThenSavesAPauseLaterWithoutWaiting) {
  buildConnected();
  ASSERT_TRUE(runOn(clock, connection->removeWifiHistory({.index = 2, .ssid = "Old"})));
  const auto writes = script->writesTo(controlUuid);
  ASSERT_EQ(writes.size(), 2u);
  EXPECT_EQ(writes[0].bytes, "REMOVE_NETWORK 2");
  EXPECT_EQ(writes[1].bytes, "SAVE_CONFIG");
  EXPECT_EQ(writes[0].mode, GattWriteMode::withoutResponse);
  EXPECT_EQ(writes[1].mode, GattWriteMode::withoutResponse);
  EXPECT_GE(writes[1].at - writes[0].at, 100ms);
}

// Selecting a stored network goes to the control characteristic, while reconnecting and joining by
// name go to the config characteristic.
TEST_F(BluetoothLEConnectionTest, commandsGoToTheirCharacteristicsWithoutResponse) {
  buildConnected();
  ASSERT_TRUE(runOn(clock, connection->connectById(3)).value().has_value());
  ASSERT_TRUE(runOn(clock, connection->wifiReconnect()).value().has_value());
  ASSERT_TRUE(
      runOn(clock, connection->connectWiFi(QStringLiteral("实验室"), std::nullopt)).value());
  ASSERT_TRUE(runOn(clock, connection->connectWiFi("Home", QString("p4ss"))).value());
  const auto control = script->writesTo(controlUuid);
  ASSERT_EQ(control.size(), 1u);
  EXPECT_EQ(control[0].bytes, "SELECT_NETWORK 3");
  const auto config = script->writesTo(configUuid);
  ASSERT_EQ(config.size(), 3u);
  EXPECT_EQ(config[0].bytes, "RECONNECT");
  // Without a password the "passwd=" key is still sent, with nothing after it. The name travels as
  // UTF-8 bytes.
  EXPECT_EQ(config[1].bytes, QStringLiteral("ssid=实验室 passwd=").toUtf8());
  EXPECT_EQ(config[2].bytes, "ssid=Home passwd=p4ss");
  for (const auto& write : config) EXPECT_EQ(write.mode, GattWriteMode::withoutResponse);
}

TEST_F(BluetoothLEConnectionTest, aWriteErrorReachesTheCaller) {
  buildConnected();
  // Set only after connecting, so it is the command's own write that fails.
  script->writeError = GattError{GattErrorCode::writeFailed, QStringLiteral("link busy")};
  const auto written = runOn(clock, connection->connectWiFi("Home", QString("p4ss")));
  ASSERT_TRUE(written);
  ASSERT_FALSE(written->has_value());
  EXPECT_EQ(written->error().code, BleErrorCode::writeFailed);
  // The failed command held the password, so the error detail must not quote it.
  EXPECT_FALSE(written->error().detail.contains("p4ss"));
}

// A newline in the name could begin a second command, here REMOVE_NETWORK 0. The whole command is
// refused before any write, so the script records none on any characteristic.
TEST_F(BluetoothLEConnectionTest, anSsidWithANewlineWritesNothingAndIsAnError) {
  buildConnected();
  const auto written =
      runOn(clock, connection->connectWiFi("Home\nREMOVE_NETWORK 0", QString("x")));
  ASSERT_TRUE(written);
  ASSERT_FALSE(written->has_value());
  EXPECT_EQ(written->error().code, BleErrorCode::unsafeCommand);
  EXPECT_TRUE(script->writes.empty());
}

TEST_F(BluetoothLEConnectionTest, thePasswordReachesNeitherConsoleNorLogNorStream) {
  buildConnected();
  // Spaces and "&" show that the password is sent unchanged, without escaping, and they give the
  // search below several pieces to look for.
  const QString password = QStringLiteral("correct horse&battery staple");
  const test::LogCapture console(linkCategory);
  ASSERT_TRUE(runOn(clock, connection->connectWiFi("Home", password)).value());
  EXPECT_EQ(script->writesTo(configUuid).at(0).bytes,
            "ssid=Home passwd=correct horse&battery staple");
  EXPECT_EQ(console.lines(), QStringList{"set wifi -> ssid=Home passwd=***"});
  const QStringList log = rtkLog();
  // Demands that the command was logged at all; otherwise the searches for the password would also
  // succeed on an empty log.
  ASSERT_FALSE(log.filter("BluetoothLEConnection:connectWiFi set wifi -> ssid=Home").isEmpty())
      << log.join('\n').toStdString();
  // Searching for single words also finds a password that was logged in part or with its
  // separators altered.
  for (const char* piece : {"correct", "horse", "battery", "staple"}) {
    EXPECT_TRUE(log.filter(piece).isEmpty()) << piece;
    EXPECT_TRUE(progress.filter(piece).isEmpty()) << piece;
  }
}

// Which operations still run when the scanner lacks the service or one characteristic.
struct MissingCase {
  // Becomes the last part of the test's name, so it has to be unique and made of letters, digits
  // or underscores.
  const char* name;
  QString without;  // a characteristic, or empty for no provisioning service at all
};

// Adds only the parameter interface, because the base class is already a test; TestWithParam would
// bring in a second test base.
class BluetoothLEConnectionMissingTest : public BluetoothLEConnectionTest,
                                         public ::testing::WithParamInterface<MissingCase> {};

TEST_P(BluetoothLEConnectionMissingTest, operationsWithoutTheirCharacteristicDoNothing) {
  const MissingCase& row = GetParam();
  script->services = row.without.isEmpty() ? test::servicesWithoutProvisioning()
                                           : test::provisioningServices(row.without);
  for (const QString& uuid : {listUuid, historyUuid, statusUuid}) {
    // Shorter than a chunk, so one read takes it all. The line after the header gives the history
    // one entry, which tells a working read from an empty result.
    script->afterQueue[uuid] = "header\nline\n";
  }
  buildConnected();
  // True for the row's own characteristic, and for each one when the whole service is lacking.
  const auto gone = [&](const QString& uuid) {
    return row.without.isEmpty() || row.without == uuid;
  };

  const auto list = runOn(clock, connection->getWiFiList());
  ASSERT_TRUE(list && *list);
  const auto history = runOn(clock, connection->getWiFiHistory());
  ASSERT_TRUE(history && *history);
  const auto status = runOn(clock, connection->getWiFiStatus());
  ASSERT_TRUE(status && *status);
  ASSERT_TRUE(runOn(clock, connection->connectWiFi("Home", QString("x"))).value());
  ASSERT_TRUE(runOn(clock, connection->wifiReconnect()).value());
  ASSERT_TRUE(runOn(clock, connection->connectById(1)).value());
  ASSERT_TRUE(runOn(clock, connection->removeWifiHistory({.index = 1, .ssid = "a"})));

  // Each comparison checks both directions: an operation whose characteristic is lacking leaves no
  // trace on the peer, and the others still reach theirs. The scan both writes and reads, so
  // neither may have happened.
  EXPECT_EQ(gone(listUuid),
            script->readsOf(listUuid).empty() && script->writesTo(listUuid).empty());
  EXPECT_EQ(gone(historyUuid), script->readsOf(historyUuid).empty());
  EXPECT_EQ(gone(historyUuid), (*history)->isEmpty());
  EXPECT_EQ(gone(statusUuid), script->readsOf(statusUuid).empty());
  EXPECT_EQ(gone(statusUuid), !(*status)->has_value());
  EXPECT_EQ(gone(configUuid), script->writesTo(configUuid).empty());
  EXPECT_EQ(gone(controlUuid), script->writesTo(controlUuid).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Peers, BluetoothLEConnectionMissingTest,
    ::testing::Values(MissingCase{"noService", QString()}, MissingCase{"noList", listUuid},
                      MissingCase{"noStatus", statusUuid}, MissingCase{"noConfig", configUuid},
                      MissingCase{"noControl", controlUuid}, MissingCase{"noHistory", historyUuid}),
    [](const ::testing::TestParamInfo<MissingCase>& info) { return info.param.name; });

}  // namespace
}  // namespace veyrun
