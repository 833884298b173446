/*
 * Drives BluetoothLEConnection against a scripted GATT peer and a clock moved by hand, so timeouts
 * and failures need no radio. A test sets the script, calls connect, write or disconnect, and
 * moves the clock until the work is done. Notifications from the peer go through the link into
 * heard; writes end up in the script, with a trace text in sent. The rtk log of a test folder
 * shows what was logged. One test puts the RtkProxy on top of the link, and the last two use the
 * real Qt link, skipping themselves when the machine does not fit.
 */
#include "kavo/rtk/core/connection/bluetooth/BluetoothLEConnection.h"

#include <gtest/gtest.h>

#include <memory>

#include <QBluetoothAddress>
#include <QDir>
#include <QProcessEnvironment>

#include "ReceiverPeripheral.h"
#include "kavo/common/log/LogTestFolder.h"
#include "kavo/rtk/core/ReceiverTestWorld.h"
#include "kavo/rtk/core/RtkProxy.h"
#include "kavo/rtk/core/RtkTestDoubles.h"
#include "slam/service/ble/FakeGattPeer.h"
#include "slam/src/protocol/gatt/QtGattLink.h"
#include "support/TestTimeout.h"

namespace kavo::test {
namespace {

using namespace std::chrono_literals;
using veyrun::GattConnectionState;
using veyrun::GattErrorCode;
using veyrun::GattWriteMode;
using veyrun::emulator::ReceiverLayout;
using veyrun::test::ConnectOutcome;
using veyrun::test::FakeGattPeer;
using veyrun::test::PeerScript;
using veyrun::test::SteppedClock;

const QString service = QString::fromLatin1(veyrun::emulator::receiverServiceUuid);
const QString notifyUuid = QString::fromLatin1(veyrun::emulator::receiverNotifyUuid);
const QString writeUuid = QString::fromLatin1(veyrun::emulator::receiverWriteUuid);
const QString sharedUuid = QString::fromLatin1(veyrun::emulator::receiverSharedUuid);

class BluetoothLEConnectionTest : public ::testing::Test {
 protected:
  // The services are put into the script before the peer is made from it. The layout is a
  // parameter so that the derived fixture can build the same link over other services.
  explicit BluetoothLEConnectionTest(ReceiverLayout layout = ReceiverLayout::separate) {
    script->services = veyrun::emulator::receiverServices(layout);
    auto device = std::make_unique<FakeGattPeer>(script, clock);
    // The link takes ownership in the next statement; this raw pointer stays usable as long as the
    // link lives.
    peer = device.get();
    link = std::make_unique<BluetoothLEConnection>(
        std::move(device), [this](const QString& text) { sent.append(text); });
    listening = link->data().listen([this](const QString& text) { heard.append(text); });
  }
  bool connect() {
    Started<bool> connecting(link->connect());
    // Steps the clock until the coroutine ends, with a limit of 1s; the value is read only once it
    // is done.
    EXPECT_TRUE(passUntil(
        clock, [&] { return connecting.done(); }, 1s));
    pass(clock, 2ms);
    return connecting.done() && connecting.value();
  }
  void disconnect() {
    // disconnect gives no value, so a small coroutine turns it into a bool for Started. The link
    // is a parameter and not a capture: captures live in the temporary lambda, which is gone when
    // the coroutine resumes, whereas parameters are kept in the coroutine's frame.
    Started<bool> closing([](BluetoothLEConnection& l) -> QCoro::Task<bool> {
      co_await l.disconnect();
      co_return true;
    }(*link));
    EXPECT_TRUE(passUntil(
        clock, [&] { return closing.done(); }, 1s));
  }
  void notify(const QString& characteristic, const QByteArray& value) {
    peer->notify(service, characteristic, value);
    pass(clock, 2ms);
  }
  QString rtkLog() const { return QString::fromUtf8(folder.read("rtk_0.txt")); }

  LogTestFolder folder;
  // The clock and the script are declared before the link, so they outlive the peer that the link
  // owns.
  SteppedClock clock;
  std::shared_ptr<PeerScript> script = std::make_shared<PeerScript>();
  FakeGattPeer* peer = nullptr;
  std::unique_ptr<BluetoothLEConnection> link;
  QStringList sent;
  QStringList heard;
  veyrun::Subscription listening;
};

TEST_F(BluetoothLEConnectionTest, SubscribesTheReceiversNotificationsAndReportsProgress) {
  ASSERT_TRUE(connect());
  EXPECT_TRUE(link->isConnected());
  // Progress lines come through the same stream as receiver text, which is why later tests clear
  // heard after connecting.
  EXPECT_EQ(heard, (QStringList{"discover services...", "subscribe services..."}));
  // The other notifying characteristic is left alone.
  ASSERT_EQ(script->notificationLog.size(), 1u);
  EXPECT_EQ(script->notificationLog.front(), std::pair(notifyUuid, true));
  // A second connect of a connected link does nothing.
  EXPECT_TRUE(connect());
  EXPECT_EQ(script->connectCalls, 1);
}

TEST_F(BluetoothLEConnectionTest, NotificationsArriveTrimmedAndEmptyOnesAreDropped) {
  ASSERT_TRUE(connect());
  heard.clear();
  // Trimming leaves nothing of this value, so it gives no entry. The third one comes from a
  // characteristic that was not subscribed, so one entry remains of three.
  notify(notifyUuid, "\r\n");
  notify(notifyUuid, "$GNGSA,M,3,30,21,01,07,08,,,,,,,,1.4,0.6,1.3*2F\r\n");
  notify(QStringLiteral("0000fff9-0000-1000-8000-00805f9b34fb"), "$OV,ECODE*00");
  EXPECT_EQ(heard, QStringList{"$GNGSA,M,3,30,21,01,07,08,,,,,,,,1.4,0.6,1.3*2F"});
}

TEST_F(BluetoothLEConnectionTest, MalformedUtf8IsLoggedAndDropped) {
  ASSERT_TRUE(connect());
  heard.clear();
  // The bytes FF and FE never occur in valid UTF-8. The whole value is dropped; it is not passed
  // on with replacement characters.
  notify(notifyUuid, QByteArray("$OV,\xff\xfe,1*00"));
  EXPECT_TRUE(heard.isEmpty());
  const QString log = rtkLog();
  EXPECT_TRUE(log.contains("decoder.convert")) << log.toStdString();
  EXPECT_TRUE(log.contains("Convert Exception:"));
}

TEST_F(BluetoothLEConnectionTest, ValuesAfterTheLinkDroppedAreIgnored) {
  ASSERT_TRUE(connect());
  peer->dropLink();
  EXPECT_FALSE(link->isConnected());
  heard.clear();
  notify(notifyUuid, "$GPGST,1*00");
  EXPECT_TRUE(heard.isEmpty());
}

TEST_F(BluetoothLEConnectionTest, WritesGoWithoutResponseWithTheirTrace) {
  ASSERT_TRUE(connect());
  bool failed = false;
  link->write("$OV,GETVER*7c", [&] { failed = true; });
  pass(clock, 2ms);
  EXPECT_FALSE(failed);
  ASSERT_EQ(script->writes.size(), 1u);
  EXPECT_EQ(script->writes.front().characteristic, writeUuid);
  EXPECT_EQ(script->writes.front().bytes, "$OV,GETVER*7c");
  EXPECT_EQ(script->writes.front().mode, GattWriteMode::withoutResponse);
  EXPECT_EQ(sent, QStringList{"send:$OV,GETVER*7c \n "});
  EXPECT_TRUE(rtkLog().contains("_updateSend"));
}

TEST_F(BluetoothLEConnectionTest, WriteWhileDisconnectedSendsNothingAndFailsNothing) {
  bool failed = false;
  link->write("$OV,GETVER*7c", [&] { failed = true; });
  pass(clock, 2ms);
  // Not being connected is no write error here: the callback stays silent, so a caller cannot
  // learn from it that nothing was sent.
  EXPECT_FALSE(failed);
  EXPECT_TRUE(script->writes.empty());
  EXPECT_TRUE(sent.isEmpty());
}

TEST_F(BluetoothLEConnectionTest, TextAboveAsciiIsRefusedWithoutLoggingIt) {
  ASSERT_TRUE(connect());
  bool failed = false;
  // The two umlauts lie above ASCII. The text is refused as a whole, before any byte or trace goes
  // out, and unlike the disconnected case the callback runs.
  link->write(QStringLiteral("$OV,NTRIP,h,1,m,u,pässwört*00"), [&] { failed = true; });
  pass(clock, 2ms);
  EXPECT_TRUE(failed);
  EXPECT_TRUE(script->writes.empty());
  EXPECT_TRUE(sent.isEmpty());
  EXPECT_FALSE(rtkLog().contains(QStringLiteral("pässwört")));
}

TEST_F(BluetoothLEConnectionTest, AFailedWriteCallsTheErrorCallback) {
  ASSERT_TRUE(connect());
  script->writeError = veyrun::GattError{GattErrorCode::writeFailed, "peer refused"};
  bool failed = false;
  link->write("$OV,GETVER*7c", [&] { failed = true; });
  pass(clock, 2ms);
  EXPECT_TRUE(failed);
}

TEST_F(BluetoothLEConnectionTest, ConnectTimeOutGivesFalseAndALaterConnectMayTryAgain) {
  script->connect = ConnectOutcome::timeout;
  EXPECT_FALSE(connect());
  EXPECT_FALSE(link->isConnected());
  script->connect = ConnectOutcome::success;
  EXPECT_TRUE(connect());
  EXPECT_EQ(script->connectCalls, 2);
}

TEST_F(BluetoothLEConnectionTest, AConnectErrorWithTheLinkUpGivesFalseAndFreesTheDevice) {
  // The script reports an error although the link came up, so giving false is not enough: the peer
  // must also end up disconnected.
  script->connect = ConnectOutcome::errorThenDiscovery;
  EXPECT_FALSE(connect());
  EXPECT_FALSE(link->isConnected());
  EXPECT_EQ(peer->connectionState(), GattConnectionState::disconnected);
}

TEST_F(BluetoothLEConnectionTest, RefusedNotificationSwitchGivesFalseAndIsLogged) {
  script->notificationOnError = veyrun::GattError{GattErrorCode::refused, "not permitted"};
  EXPECT_FALSE(connect());
  EXPECT_EQ(peer->connectionState(), GattConnectionState::disconnected);
  EXPECT_TRUE(rtkLog().contains("not permitted"));
}

TEST_F(BluetoothLEConnectionTest, FailingNotificationOffStillTearsTheLinkDown) {
  ASSERT_TRUE(connect());
  // Switching off is still tried, as the last entry of the notification log shows, but its failure
  // must not stop the teardown.
  script->notificationOffError = veyrun::GattError{GattErrorCode::writeFailed, "gone quiet"};
  disconnect();
  EXPECT_EQ(script->notificationLog.back(), std::pair(notifyUuid, false));
  EXPECT_FALSE(link->isConnected());
  EXPECT_EQ(peer->connectionState(), GattConnectionState::disconnected);
  EXPECT_TRUE(rtkLog().contains("gone quiet"));
  heard.clear();
  notify(notifyUuid, "$GPGST,1*00");
  EXPECT_TRUE(heard.isEmpty());
}

// For a layout that does not connect, the mode is not looked at: the test returns before it
// writes.
struct LayoutCase {
  const char* name;
  ReceiverLayout layout;
  bool connects;
  GattWriteMode mode;
};

class BluetoothLEConnectionLayoutTest : public BluetoothLEConnectionTest,
                                        public ::testing::WithParamInterface<LayoutCase> {
 protected:
  // googletest sets the parameter before it constructs the fixture, so GetParam may be used here.
  BluetoothLEConnectionLayoutTest() : BluetoothLEConnectionTest(GetParam().layout) {}
};

TEST_P(BluetoothLEConnectionLayoutTest, ConnectsOnlyWithANotifyAndAWriteCharacteristic) {
  EXPECT_EQ(connect(), GetParam().connects);
  if (!GetParam().connects) {
    EXPECT_EQ(peer->connectionState(), GattConnectionState::disconnected);
    return;
  }
  link->write("$OV,GETVER*7c", {});
  pass(clock, 2ms);
  ASSERT_EQ(script->writes.size(), 1u);
  EXPECT_EQ(script->writes.front().mode, GetParam().mode);
}

// The mode depends on the layout: separate characteristics are written without response, a shared
// one with response.
INSTANTIATE_TEST_SUITE_P(
    Layouts, BluetoothLEConnectionLayoutTest,
    ::testing::Values(
        LayoutCase{"separate", ReceiverLayout::separate, true, GattWriteMode::withoutResponse},
        LayoutCase{"shared", ReceiverLayout::shared, true, GattWriteMode::withResponse},
        LayoutCase{"noNotify", ReceiverLayout::noNotify, false, GattWriteMode::withResponse},
        LayoutCase{"noWrite", ReceiverLayout::noWrite, false, GattWriteMode::withResponse}),
    [](const auto& info) { return std::string(info.param.name); });

// The receiver API over the BLE link: passwords reach the wire and nothing else.
TEST_F(BluetoothLEConnectionTest, PasswordsReachTheWireOnly) {
  // Declared before the proxy so that the capture also covers what is logged while it connects.
  ConsoleCapture console;
  FakeApnDatabase database;
  RtkProxy proxy{RtkProxyDeps{.timers = clock, .apnDatabase = database, .ntrip = {}}};
  Started<bool> connecting(proxy.init(*link));
  ASSERT_TRUE(passUntil(
      clock, [&] { return connecting.done(); }, 1s));
  const QString password = QStringLiteral("Kx9secretPw");
  NTripInfo caster;
  caster.host = "127.0.0.1";
  caster.port = "2101";
  caster.mountPoint = "RTCM32GGB";
  caster.username = "me";
  caster.password = password;
  Started<CommandResult<AckResult>> ntrip(proxy.setNTrip(caster));
  Started<CommandResult<AckResult>> apn(proxy.setApn("web", password, "me"));
  pass(clock, 2ms);
  // The receiver's answers carry the password back, so the incoming path is tested as well as the
  // outgoing one.
  notify(
      notifyUuid,
      toRtkCmd(Command{.name = "NTRIPMES",
                       .body = fieldsOf({"0", "127.0.0.1", "2101", "RTCM32GGB", "me", password})})
          .toLatin1());
  notify(
      notifyUuid,
      toRtkCmd(Command{.name = "APN", .body = fieldsOf({"0", "web", "me", password})}).toLatin1());
  pass(clock, 20ms);
  QByteArray wire;
  // Joined, so that the password is found even if it is split over two writes.
  for (const auto& write : script->writes) wire += write.bytes;
  EXPECT_TRUE(wire.contains(password.toLatin1()));
  EXPECT_EQ(sent.size(), script->writes.size());
  EXPECT_FALSE(sent.join('\n').contains(password));
  EXPECT_TRUE(sent.join('\n').contains("***"));
  const QString log = rtkLog();
  // Finding NTRIPMES proves that the log did see the sentence; otherwise an empty log would pass
  // the next check.
  EXPECT_TRUE(log.contains("NTRIPMES")) << log.toStdString();
  EXPECT_FALSE(log.contains(password)) << log.toStdString();
  EXPECT_FALSE(console.lines.join('\n').contains(password))
      << console.lines.join('\n').toStdString();
  // The raw stream keeps what the receiver said.
  EXPECT_TRUE(heard.join('\n').contains(password));
}

// Linux lists its adapters in this folder. If the folder is missing, the list is empty and the
// answer is false.
bool hasBluetoothAdapter() {
  return !QDir(QStringLiteral("/sys/class/bluetooth"))
              .entryList(QDir::AllEntries | QDir::NoDotAndDotDot)
              .isEmpty();
}

// No scan runs, so the device is made by hand from its address, and the low energy flag that a
// scan would fill in is set here.
QBluetoothDeviceInfo receiverAt(const QString& address) {
  QBluetoothDeviceInfo device(QBluetoothAddress(address), QStringLiteral("KAVO1002312250001"), 0);
  device.setCoreConfigurations(QBluetoothDeviceInfo::LowEnergyCoreConfiguration);
  return device;
}

// The real BLE layer without an adapter: connect gives false at once and nothing is written.
TEST(BluetoothLEConnectionQtTest, WithoutAnAdapterConnectGivesFalse) {
  if (hasBluetoothAdapter()) GTEST_SKIP() << "this machine has a Bluetooth adapter";
  LogTestFolder folder;
  BluetoothLEConnection link(
      std::make_unique<veyrun::QtGattLink>(receiverAt(QStringLiteral("02:00:00:00:6a:02"))),
      nullptr);
  EXPECT_FALSE(veyrun::test::await(link.connect()));
  EXPECT_FALSE(link.isConnected());
  bool failed = false;
  link.write("$OV,GETVER*7c", [&] { failed = true; });
  EXPECT_FALSE(failed);
}

// A real receiver, where BlueZ reports an adapter and VEYRUN_RECEIVER_ADDRESS names one:
// notifications switch on, its text arrives, and they switch off again on disconnect.
TEST(BluetoothLEConnectionQtTest, RealReceiverSendsItsText) {
  if (!hasBluetoothAdapter()) GTEST_SKIP() << "BlueZ reports no Bluetooth adapter";
  const QString address =
      QProcessEnvironment::systemEnvironment().value(QStringLiteral("VEYRUN_RECEIVER_ADDRESS"));
  if (address.isEmpty()) GTEST_SKIP() << "no receiver named in VEYRUN_RECEIVER_ADDRESS";
  LogTestFolder folder;
  BluetoothLEConnection link(std::make_unique<veyrun::QtGattLink>(receiverAt(address)), nullptr);
  QStringList heard;
  auto listening = link.data().listen([&](const QString& text) { heard.append(text); });
  ASSERT_TRUE(veyrun::test::await(link.connect()));
  // Progress lines hold no dollar sign, so three or more entries from the receiver itself are
  // needed here.
  EXPECT_TRUE(veyrun::test::waitUntil([&] { return heard.filter("$").size() > 2; },
                                      veyrun::test::longWait));
  veyrun::test::await(link.disconnect());
  EXPECT_FALSE(link.isConnected());
}

}  // namespace
}  // namespace kavo::test
