/*
 * Tests the debug page for a scanner's Wi-Fi setup over Bluetooth, with scripted peers in place of
 * the radio. The page asks the manager for a link, the manager calls the fixture's factory, and
 * the peer made there answers from the script kept for its address. The page's tasks run on a
 * stepped clock through runOn, so time passes only as the test moves it. Results are read from the
 * page's line models, the script's log of reads and writes, and the captured console.
 */
#include "ui/bluetooth/SlamBtDebugController.h"

#include <QBluetoothAddress>
#include <QBluetoothDeviceInfo>

#include <gtest/gtest.h>

#include "slam/service/DecodeManager.h"
#include "slam/service/SlamBtManager.h"
#include "slam/service/ble/FakeGattPeer.h"
#include "slam/service/ble/SteppedClock.h"
#include "support/TempFolders.h"
#include "utils/LogCapture.h"

namespace veyrun {
namespace {

using test::PeerScript;
using test::runOn;

const QString listUuid = provisioning::wifiListUuid.toString();
const QString configUuid = provisioning::wifiConfigUuid.toString();
const QString statusUuid = provisioning::wifiStatusUuid.toString();
const QString historyUuid = provisioning::wifiHistoryUuid.toString();

// The address matters more than the name, as it selects the script that the link will follow.
QBluetoothDeviceInfo scanner(const QString& name, const QString& address) {
  return QBluetoothDeviceInfo(QBluetoothAddress(address), name, 0);
}

// The scan text of three networks, padded so that the first chunk is exactly 511 bytes and
// the reading has to go on to a second one.
QByteArray networksAcrossAChunk() {
  QByteArray text =
      "bssid\tfrequency\tsignal level\tflags\tssid\n"
      "02:00:00:00:00:01\t2412\t-40\t[WPA2-PSK-CCMP][ESS]\tOffice\n"
      "02:00:00:00:00:02\t5180\t-60\t[ESS]\tLab\n";
  text += "02:00:00:00:00:03\t2437\t-70\t[ESS]\t";
  // The text so far is 165 bytes, so 346 letters fill it to 511. The nine bytes added next make
  // 520 in all and split the last network's name between the chunks, so a reading that stops early
  // loses its end.
  text += QByteArray(511 - text.size(), 'w');
  text += "arehouse\n";
  return text;
}

class SlamBtDebugControllerTest : public ::testing::Test {
 protected:
  // One scripted scanner per address, each made when the page wraps its device.
  std::shared_ptr<PeerScript> scriptFor(const QString& address) {
    // The index operator adds a null entry for a new address, which is then filled with the usual
    // services. A test and the peer share one script, so it can be changed before the connection
    // and inspected afterwards.
    auto& script = scripts[address];
    if (!script) {
      script = std::make_shared<PeerScript>();
      script->services = test::provisioningServices();
    }
    return script;
  }

  [[nodiscard]] QStringList receivedTexts() const {
    QStringList texts;
    // Reads all lines and not just the shown ones, so the GGA filter has no effect on this list.
    for (const BluetoothMsg& line : page->receivedModel()->all()) texts.append(line.text);
    return texts;
  }

  void connectTo(const QBluetoothDeviceInfo& device) {
    ASSERT_TRUE(runOn(clock, page->connectTo(device)));
  }

  const test::TempFolders folders;
  test::SteppedClock clock;
  DecodeManager decoders;
  std::map<QString, std::shared_ptr<PeerScript>> scripts;
  // The links belong to the manager. These pointers are in order of creation and let a test act as
  // a certain device.
  std::vector<test::FakeGattPeer*> peers;
  // The factory uses scripts, clock and peers, so the manager has to be declared after them.
  SlamBtManager manager{[this](const QBluetoothDeviceInfo& device) {
                          auto link = std::make_unique<test::FakeGattPeer>(
                              scriptFor(device.address().toString()), clock);
                          peers.push_back(link.get());
                          return link;
                        },
                        clock, decoders};
  // Held by pointer so that a test can leave the page early, and declared last so that it goes
  // before the manager it refers to.
  std::unique_ptr<SlamBtDebugController> page = std::make_unique<SlamBtDebugController>(manager);
};

TEST_F(SlamBtDebugControllerTest, connectingShowsTheLinksProgressAndTheDeviceNameAsTitle) {
  EXPECT_EQ(page->title(), "无设备");
  // Captures from here on, so the exact comparison below covers the connection alone.
  const test::LogCapture console(QStringLiteral("veyrun.debug.slambt"));

  connectTo(scanner("TRN02K0042", "00:11:22:33:44:55"));

  EXPECT_EQ(page->title(), "TRN02K0042");
  EXPECT_EQ(console.lines(), QStringList{"[bluetooth] 初始化连接"});
  EXPECT_EQ(receivedTexts(),
            (QStringList{"discover services...", "subscribe services...",
                         "subscribe service 00001800-0000-1000-8000-00805f9b34fb",
                         "subscribe service 00006a01-0000-1000-8000-00805f9b34fb"}));
}

TEST_F(SlamBtDebugControllerTest, listAddsTheNetworksReadAcrossA511ByteChunk) {
  const QByteArray text = networksAcrossAChunk();
  // The sizes are 511 and 9, the two parts in which the peer hands out the text.
  scriptFor("00:11:22:33:44:55")->queueChunks(listUuid, text, {511, text.size() - 511});
  connectTo(scanner("TRN02K0042", "00:11:22:33:44:55"));

  ASSERT_TRUE(runOn(clock, page->showWiFiList()));

  const QString listed = receivedTexts().constLast();
  EXPECT_TRUE(listed.startsWith("[DeviceWiFiResult{bssid: 02:00:00:00:00:01"))
      << listed.toStdString();
  EXPECT_TRUE(listed.endsWith("}]")) << listed.toStdString();
  EXPECT_TRUE(listed.contains("ssid: Lab"));
  EXPECT_TRUE(listed.contains("arehouse")) << "the second chunk was not read";
  EXPECT_EQ(listed.count("DeviceWiFiResult{"), 3);
  // Exactly two reads: a full chunk makes the reading go on, and the short one ends it.
  EXPECT_EQ(scriptFor("00:11:22:33:44:55")->readsOf(listUuid).size(), 2u);
  EXPECT_EQ(page->receivedModel()->shownTexts().constLast(), listed);
}

TEST_F(SlamBtDebugControllerTest, listWithoutAConnectionAddsNullAndWithoutTheServiceAnEmptyList) {
  ASSERT_TRUE(runOn(clock, page->showWiFiList()));
  EXPECT_EQ(receivedTexts(), QStringList{"null"});

  // The services must be replaced before connecting, because the link discovers them then. The two
  // outcomes stay apart: null means that there was no connection, an empty list that the device
  // lacks the service.
  scriptFor("00:11:22:33:44:66")->services = test::servicesWithoutProvisioning();
  connectTo(scanner("TRN02K0043", "00:11:22:33:44:66"));
  ASSERT_TRUE(runOn(clock, page->showWiFiList()));
  EXPECT_EQ(receivedTexts().constLast(), "[]");
}

TEST_F(SlamBtDebugControllerTest, setWritesTheNetworkAndNoConsoleLineHoldsThePassword) {
  connectTo(scanner("TRN02K0042", "00:11:22:33:44:55"));
  page->setWifiName("net");
  page->setPassword("pw");
  ASSERT_TRUE(page->canSet());
  // Started after connecting, so the lines examined are those of the sending.
  const test::LogCapture console(QStringLiteral("veyrun.slam.ble"));

  ASSERT_TRUE(runOn(clock, page->sendWiFi()));

  const auto writes = scriptFor("00:11:22:33:44:55")->writesTo(configUuid);
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0].bytes, "ssid=net passwd=pw");
  for (const QString& line : console.lines())
    EXPECT_FALSE(line.contains("pw")) << line.toStdString();
  for (const QString& line : receivedTexts())
    EXPECT_FALSE(line.contains("pw")) << line.toStdString();
  // The write is deliberately absent from the sent box as well, which keeps the password off the
  // page.
  EXPECT_TRUE(page->sentModel()->all().empty());
}

TEST_F(SlamBtDebugControllerTest,
       setIsOnlyEnabledWithAWifiNameAndButtonsWithoutAConnectionDoNothing) {
  EXPECT_FALSE(page->canSet());
  page->setWifiName("net");
  EXPECT_TRUE(page->canSet());
  page->setWifiName("");
  EXPECT_FALSE(page->canSet());

  // With a name set the button is enabled, so the four calls below are stopped by the missing
  // connection and not by canSet().
  page->setWifiName("net");
  ASSERT_TRUE(runOn(clock, page->sendWiFi()));
  ASSERT_TRUE(runOn(clock, page->readStatus()));
  ASSERT_TRUE(runOn(clock, page->readHistory()));
  ASSERT_TRUE(runOn(clock, page->sendReconnect()));
  EXPECT_TRUE(peers.empty());
  // These four leave no line at all, unlike the network list, which adds null in the same
  // situation.
  EXPECT_TRUE(receivedTexts().isEmpty());
}

TEST_F(SlamBtDebugControllerTest,
       statusHistoryAndReconnectReachTheirCharacteristicsAndShowNothing) {
  scriptFor("00:11:22:33:44:55")->afterQueue[statusUuid] = "wpa_state=COMPLETED\nssid=Office\n";
  scriptFor("00:11:22:33:44:55")->afterQueue[historyUuid] = "0\tOffice\tany\t[CURRENT]\n";
  connectTo(scanner("TRN02K0042", "00:11:22:33:44:55"));
  // The connection's own progress lines are already there, so the test checks that the number does
  // not grow.
  const qsizetype before = receivedTexts().size();

  ASSERT_TRUE(runOn(clock, page->readStatus()));
  ASSERT_TRUE(runOn(clock, page->readHistory()));
  ASSERT_TRUE(runOn(clock, page->sendReconnect()));

  const auto& script = *scriptFor("00:11:22:33:44:55");
  EXPECT_FALSE(script.readsOf(statusUuid).empty());
  EXPECT_FALSE(script.readsOf(historyUuid).empty());
  const auto writes = script.writesTo(configUuid);
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0].bytes, "RECONNECT");
  EXPECT_EQ(receivedTexts().size(), before);
}

TEST_F(SlamBtDebugControllerTest, ggaOnlyHidesTheNetworkListAndColoursFollowTheLine) {
  page->updateText("$GPGGA,1");
  page->updateText("$OV,GETVER*11");
  page->updateText("[bluetooth] OV link");
  page->updateText("ECODE 12 OV");
  ASSERT_TRUE(runOn(clock, page->showWiFiList()));  // "null"
  const auto& all = page->receivedModel()->all();
  // The colour follows the content. A line starting with the receiver's own sentence is active,
  // the same letters behind the bluetooth tag stay normal, and an error code wins over them.
  EXPECT_EQ(all[1].type, BluetoothMsgType::active);
  EXPECT_EQ(all[2].type, BluetoothMsgType::normal);
  EXPECT_EQ(all[3].type, BluetoothMsgType::error);

  page->setGgaOnly(true);
  EXPECT_EQ(page->receivedModel()->shownTexts(), QStringList{"$GPGGA,1"});
  page->updateText("[DeviceWiFiResult{bssid: x}]");
  EXPECT_EQ(page->receivedModel()->shownTexts(), QStringList{"$GPGGA,1"});
  page->setGgaOnly(false);
  // Five lines came before the filter and one during it. All six are back, so a line hidden on
  // arrival is kept as well.
  EXPECT_EQ(page->receivedModel()->shownTexts().size(), 6);
}

TEST_F(SlamBtDebugControllerTest, aSecondPickDisconnectsTheFirstAndStopsListeningToIt) {
  connectTo(scanner("TRN02K0042", "00:11:22:33:44:55"));
  // Kept to speak as the first device after the second pick, so the test needs that peer to exist
  // still.
  test::FakeGattPeer* first = peers.at(0);
  connectTo(scanner("TRN02K0077", "00:11:22:33:44:77"));

  EXPECT_EQ(page->title(), "TRN02K0077");
  EXPECT_EQ(first->connectionState(), GattConnectionState::disconnected);
  const qsizetype before = receivedTexts().size();
  // Sent from the replaced peer itself: the unchanged count shows that the page no longer listens
  // to it.
  first->notify(provisioning::serviceUuid.toString(), "00006a07-0000-1000-8000-00805f9b34fb",
                "late line of the first");
  EXPECT_EQ(receivedTexts().size(), before);
}

TEST_F(SlamBtDebugControllerTest, leavingDuringAConnectionAttemptEndsTheLinkWithoutACrash) {
  scriptFor("00:11:22:33:44:55")->connect = test::ConnectOutcome::hold;
  // Started with pick() and not awaited, because the held attempt would not finish. The link and
  // the title are in place as soon as it returns.
  page->pick(scanner("TRN02K0042", "00:11:22:33:44:55"));
  ASSERT_EQ(peers.size(), 1u);
  EXPECT_EQ(page->title(), "TRN02K0042");
  // Leaving may delete the peer, and the QPointer then turns null, so the final check accepts
  // either a deleted or a disconnected one.
  const QPointer<test::FakeGattPeer> peer(peers[0]);

  page.reset();
  // Moves the clock well on after the page is gone, so that timers and continuations of the
  // attempt that are still waiting get their turn without it.
  clock.advance(std::chrono::seconds(30));
  QCoreApplication::processEvents();

  EXPECT_TRUE(!peer || peer->connectionState() == GattConnectionState::disconnected);
}

}  // namespace
}  // namespace veyrun
