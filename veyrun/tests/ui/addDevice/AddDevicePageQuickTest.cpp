// The add-device page on its QML and real controllers, offscreen: the three tabs, the
// Bluetooth tab over a scripted adapter, scan and peripheral, and its Wi-Fi dialog; screenshots
// in test-artifacts.
#include <QDir>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include <gtest/gtest.h>

#include "BuildPath.h"
#include "generated/l10n/MessageSeam.h"
#include "route/Navigator.h"
#include "slam/service/DecodeManager.h"
#include "slam/service/LoopbackOnly.h"
#include "slam/service/SlamHttp.h"
#include "slam/service/ble/FakeGattPeer.h"
#include "slam/service/ble/SteppedClock.h"
#include "support/ManualTimerSource.h"
#include "support/QuickWaits.h"
#include "support/ReadingDirection.h"
#include "support/TempFolders.h"
#include "support/TestTimeout.h"
#include "ui/addDevice/AddDevicePage.h"
#include "ui/addDevice/BtScanDoubles.h"
#include "widgets/AppStyles.h"
#include "widgets/BackGuard.h"
#include "widgets/ControlFactory.h"
#include "widgets/ControlTexts.h"
#include "widgets/UiDimens.h"
#include "widgets/UrlOpener.h"
#include "widgets/overlay/ToastService.h"

namespace veyrun {
namespace {

using namespace std::chrono_literals;
using test::waitUntil;

// Fills the opener that ControlFactory's services ask for and refuses every URL, so a tapped link
// can't start a browser during the tests.
class NoAddDeviceBrowser final : public UrlOpener {
 public:
  bool open(const QUrl&) override { return false; }
};

// Wires the page to real controllers over scripted Bluetooth doubles. A test sets up the script,
// calls showPage(), then acts through tap() and type() and reads results from QML items, the
// controller in `made`, or the writes recorded in `peer`. Bluetooth time moves only when `clock`
// is advanced, while QML runs on real time; settle() serves both.
class AddDevicePageQuickTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The static makes the installation happen once per process, although SetUp() runs for each
    // test.
    static const bool seamInstalled = [] {
      l10n::installMessageSeam({}, {});
      return true;
    }();
    ASSERT_TRUE(seamInstalled);
    peer->services = test::provisioningServices();
    peer->afterQueue[provisioning::wifiStatusUuid.toString()] =
        test::statusText("Lab", "127.0.0.9");
    // Office comes second here but has the stronger signal, -30 against -40. The saved-networks
    // test expects it in the first row.
    peer->afterQueue[provisioning::wifiListUuid.toString()] =
        "bssid\tfrequency\tsignal level\tflags\tssid\naa:01\t2412\t-40\t[WPA2]\tLab\n"
        "aa:02\t5180\t-30\t[WPA2]\tOffice\n";
  }
  // The view goes first, while the controllers, styles and texts its QML refers to are still
  // alive.
  void TearDown() override { view.reset(); }

  // Its ASSERTs return only from this helper, so tests wrap the call in ASSERT_NO_FATAL_FAILURE to
  // stop when the page doesn't load.
  void showPage(int width, int height) {
    view = std::make_unique<QQuickView>();
    QQmlContext& root = *view->rootContext();
    // The QML looks these objects up while it loads, so they have to be provided before
    // setSource().
    provideAll(*root.engine(), pages, controls, dimens, styles, texts);
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    view->resize(width, height);
    // The width decides the layout: 900 shows the Wi-Fi heading in these tests, 400 does not.
    dimens.setWindowSize(width, height);
    // As the route names it: the page and its tabs are all the module's.
    view->setSource(QUrl(QStringLiteral("qrc:/ui/addDevice/AddDevicePage.qml")));
    ASSERT_EQ(view->status(), QQuickView::Ready)
        << view->errors().value(0).toString().toStdString();
    view->show();
    // Clicks and grabs need a window that is really exposed, which happens some time after show().
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
  }
  [[nodiscard]] QQuickItem* item(const QString& name) const {
    return find(view->contentItem(), name);
  }
  [[nodiscard]] static QQuickItem* find(QQuickItem* from, const QString& name) {
    return test::findNamed(from, name);
  }
  // Takes a missing item as not shown, so it can be polled before a dialog or list row has been
  // created. Opacity and clipping are not considered.
  [[nodiscard]] bool shown(const QString& name) const {
    QQuickItem* found = item(name);
    if (!found) return false;
    for (QQuickItem* at = found; at; at = at->parentItem()) {
      if (!at->isVisible()) return false;
    }
    return true;
  }
  // A missing item gives an empty string, so a comparison fails with a message instead of
  // dereferencing null.
  [[nodiscard]] QString text(const QString& name) const {
    QQuickItem* found = item(name);
    return found ? found->property("text").toString() : QString();
  }
  // Waits for the item, then clicks at its centre in scene coordinates: a 40×20 item at (100, 50)
  // is clicked at (120, 60). The click goes to the window, so whatever lies on top at that point
  // receives it. A failed wait ends only this helper; the test itself carries on.
  void tap(const QString& name) {
    ASSERT_TRUE(waitUntil([&] { return shown(name); })) << name.toStdString();
    QQuickItem* target = item(name);
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, centre.toPoint());
    settle();
  }
  // Keys into the focused field, one character at a time.
  void type(const QString& text) {
    for (const QChar character : text) {
      // A character outside Latin-1 becomes 0 here, so this works only for Latin-1 text.
      QTest::keyClick(view.get(), character.toLatin1());
    }
  }
  // Alternates event handling with 1 ms steps, so that work resumed by an event can start a timer
  // which a later step then fires. The stepped clock gains 20 ms in total; anything due later
  // needs an explicit advance(). The closing qWait() gives the QML side real time.
  void settle() {
    for (int i = 0; i < 20; ++i) {
      QCoreApplication::processEvents();
      clock.advance(1ms);
    }
    QTest::qWait(20);
  }
  bool screenshot(const QString& name) {
    const QString folder = QString::fromUtf8(VEYRUN_TEST_ARTIFACTS_DIR);
    QDir().mkpath(folder);
    return view->grabWindow().save(QDir(folder).filePath("add-device-" + name + ".png"));
  }

  // Order matters from here on: members are built top down and destroyed bottom up, and the later
  // ones hold references to the earlier ones.
  const test::TempFolders folders;
  test::SteppedClock clock;
  DecodeManager decoders;
  std::shared_ptr<test::PeerScript> peer = std::make_shared<test::PeerScript>();
  test::ScriptedScan scan;
  test::ScriptedAdapter adapter;
  test::RecordingRegistrar registrar;
  test::BtToasts toasts;
  SlamHttp http{test::testHttpSettings()};
  // Counts factory calls, by which the tests show that the controller is made on first use and
  // kept across tab changes.
  int controllersMade = 0;
  // Not owned: points at the controller handed to the page, and is null until the Bluetooth tab
  // has first been shown.
  BtScanController* made = nullptr;
  AddDevicePages pages{[this] {
    ++controllersMade;
    auto controller = std::make_unique<BtScanController>(
        BtScanDeps{.adapter = adapter,
                   .scanner = scan,
                   .timers = clock,
                   .http = http,
                   .knownDevices = registrar,
                   .toasts = toasts,
                   .currentWifiName = []() -> QCoro::Task<std::optional<QString>> {
                     // The name is given in quotation marks, and the dialog test expects the field
                     // to hold Home Net without them.
                     co_return QStringLiteral("\"Home Net\"");
                   },
                   .makeLink =
                       [this](const QBluetoothDeviceInfo& device) {
                         // Each link gets a new peer object over the one shared script, so the
                         // script's answers and the recorded writes outlast any single link.
                         return std::make_unique<BluetoothLEConnection>(
                             device.name(), std::make_unique<test::FakeGattPeer>(peer, clock),
                             clock, decoders);
                       },
                   .requestPermission = []() -> QCoro::Task<bool> { co_return true; },
                   .api = {.port = 9, .pellarHost = "127.0.0.9", .sorvikHost = "127.0.0.9"}});
    made = controller.get();
    return controller;
  }};
  // Shared by both guards and the toast service. It is separate from `clock`, so advancing
  // Bluetooth time doesn't touch their timeouts.
  test::ManualTimerSource guardTimers;
  Navigator navigator;
  BackGuard guard{guardTimers};
  BackGuard slamGuard{guardTimers};
  NoAddDeviceBrowser opener;
  ToastService overlay{guardTimers};
  ControlFactory controls{ControlFactory::Services{.pageHeaderGuard = guard,
                                                   .slamSettingGuard = slamGuard,
                                                   .navigator = navigator,
                                                   .toasts = overlay,
                                                   .opener = opener}};
  UiDimens dimens;
  AppStyles styles{dimens};
  ControlTexts texts;
  std::unique_ptr<QQuickView> view;
};

// Covers the model choice of the first tab, its reset on return, and that the Bluetooth side stays
// idle meanwhile.
TEST_F(AddDevicePageQuickTest, theWlanTabGuidesToTheChosenModelsNetwork) {
  ASSERT_NO_FATAL_FAILURE(showPage(900, 640));
  EXPECT_EQ(text("addDeviceGuideTitle"), "Add Device Guide");
  EXPECT_EQ(text("wifiGuideText"),
            "Please open the WLAN settings on your phone, search for and connect to the device "
            "Wi-Fi in the following format:");
  EXPECT_EQ(text("wifiGuideExample"), "PELLAR_12345");
  EXPECT_TRUE(shown("wifiConnectHeading"));
  EXPECT_TRUE(screenshot("wlan"));
  tap("guideModel1");
  EXPECT_EQ(text("wifiGuideExample"), "SORVIK_12345");
  // Tapping the chosen model again must leave it chosen, not toggle back to the first.
  tap("guideModel1");
  EXPECT_EQ(text("wifiGuideExample"), "SORVIK_12345");
  // Coming back to the tab starts on the first model again.
  tap("addDeviceTab2");
  tap("addDeviceTab0");
  EXPECT_EQ(text("wifiGuideExample"), "PELLAR_12345");
  // No search before the Bluetooth tab is shown.
  EXPECT_EQ(controllersMade, 0);
  EXPECT_TRUE(scan.starts.empty());
}

// Arabic lays every tab out from the right: the back arrow there and pointing there, the WLAN
// tab at the right end, the guide's title at the right, the NFC picture at the right and its
// text to the left of it. English turns it back at once.
TEST_F(AddDevicePageQuickTest, arabicMirrorsEveryTabAndEnglishTurnsItBackAtOnce) {
  test::AppLanguage language;
  ASSERT_TRUE(language.use("ar"));
  ASSERT_NO_FATAL_FAILURE(showPage(900, 640));
  EXPECT_EQ(text("addDeviceGuideTitle"), QString::fromUtf8("دليل إضافة جهاز"));
  ASSERT_TRUE(waitUntil([&] { return test::across(*item("addDeviceBack")) > 0.5; }));
  EXPECT_GT(test::across(*item("addDeviceTab0")), test::across(*item("addDeviceTab2")));
  EXPECT_GT(test::across(*item("addDeviceGuideTitle")), 0.5);
  EXPECT_EQ(text("wifiGuideExample"), "PELLAR_12345");
  EXPECT_TRUE(screenshot("wlan-ar"));

  tap("addDeviceTab1");
  // Published only after the tab was tapped, since that is what creates the controller and starts
  // its search.
  scan.publish({test::bleDevice("SORVIK123456", 1)});
  settle();
  ASSERT_TRUE(waitUntil([&] { return shown("btDevice0"); }));
  // The hint spans the tab, so its text, not its box, stands at the right.
  EXPECT_EQ(item("btHeader")->property("effectiveHorizontalAlignment").toInt(), Qt::AlignRight);
  EXPECT_TRUE(screenshot("bluetooth-list-ar"));

  tap("addDeviceTab2");
  ASSERT_TRUE(waitUntil([&] { return shown("nfcTitle"); }));
  EXPECT_LT(test::across(*item("nfcTitle")), test::across(*item("nfcPicture")));
  EXPECT_TRUE(screenshot("nfc-ar"));

  // Both are taken before the language changes, because the same items move and are redrawn
  // afterwards.
  const QImage arabicArrow = test::shownOf(*item("addDeviceBack"));
  const double arabicTitle = test::across(*item("nfcTitle"));
  ASSERT_TRUE(language.use("en"));
  // Checked without a wait, so the layout must already have turned when use() returns.
  EXPECT_LT(test::across(*item("addDeviceBack")), 0.5);
  // Mirroring maps a position x to 1 - x: a title at 0.30 in Arabic has to stand at 0.70 in
  // English, within 0.02.
  EXPECT_NEAR(test::across(*item("nfcTitle")), 1 - arabicTitle, 0.02);
  EXPECT_TRUE(test::isMirrorImage(test::shownOf(*item("addDeviceBack")), arabicArrow));
  EXPECT_EQ(text("nfcTitle"), "Connect via NFC");
}

TEST_F(AddDevicePageQuickTest, aPhoneHasNoWifiHeading) {
  ASSERT_NO_FATAL_FAILURE(showPage(400, 720));
  EXPECT_FALSE(shown("wifiConnectHeading"));
  // Shows that the page did load, since the missing heading alone would also be true of an empty
  // page.
  EXPECT_TRUE(shown("wifiGuideExample"));
}

TEST_F(AddDevicePageQuickTest, theNfcTabShowsItsInstructions) {
  ASSERT_NO_FATAL_FAILURE(showPage(900, 640));
  tap("addDeviceTab2");
  EXPECT_EQ(text("nfcTitle"), "Connect via NFC");
  EXPECT_EQ(text("nfcLine1"), "Use a NFC capable mobile device to");
  EXPECT_EQ(text("nfcLine2"), "touch the NFC sensing area of the SLAM device");
  EXPECT_EQ(text("nfcHint"), "*Only supports PELLAR series");
  // The drawn animation: the phone's approach, the tag's answer and the tick.
  ASSERT_TRUE(waitUntil([&] { return item("nfcPicture")->property("frameCount").toInt() > 0; }));
  // The wait above keeps this from reading the count before the picture has loaded.
  EXPECT_EQ(item("nfcPicture")->property("frameCount").toInt(), 15);
  EXPECT_TRUE(screenshot("nfc"));
}

// One continuous session: search, link, status, Wi-Fi dialog, tab change, close. Each stage relies
// on the state the previous one left, so the steps can't be reordered.
TEST_F(AddDevicePageQuickTest, theBluetoothTabSearchesLinksAndKeepsItsStateAcrossTabs) {
  ASSERT_NO_FATAL_FAILURE(showPage(900, 640));
  tap("addDeviceTab1");
  ASSERT_EQ(controllersMade, 1);
  EXPECT_EQ(scan.starts.size(), 1u);
  EXPECT_EQ(text("btHeader"), "Please select a device");
  EXPECT_TRUE(shown("btNoDevice"));
  EXPECT_TRUE(shown("btScanning"));
  scan.publish({test::bleDevice("SORVIK123456", 1), test::bleDevice("sorvik000", 2)});
  settle();
  ASSERT_TRUE(waitUntil([&] { return shown("btDevice0"); }));
  // Two devices were published but only one row exists: "sorvik000" is not offered.
  EXPECT_FALSE(item("btDevice1"));
  EXPECT_TRUE(screenshot("bluetooth-list"));

  tap("btDevice0");
  ASSERT_TRUE(waitUntil([&] { return shown("btConfigView"); }));
  EXPECT_EQ(text("btLinkName"), "SORVIK123456");
  EXPECT_FALSE(shown("btHeader"));
  EXPECT_FALSE(shown("btBottomBar"));
  // The status needs time on the stepped clock, and settle() alone adds only 20 ms.
  clock.advance(1s);
  settle();
  ASSERT_TRUE(waitUntil([&] { return shown("btStatusBox"); }));
  EXPECT_EQ(text("btStatusSsid"), "Lab");
  EXPECT_EQ(text("btStatusIp"), "127.0.0.9");
  // Names and networks come over the air: never read as markup.
  for (const char* name : {"btLinkName", "btStatusSsid", "btStatusIp"}) {
    EXPECT_EQ(item(name)->property("textFormat").toInt(), Qt::PlainText) << name;
  }
  EXPECT_TRUE(screenshot("bluetooth-config"));

  // The dialog for a typed name: the Wi-Fi button fills the computer's network name.
  tap("btWifiSettings");
  ASSERT_TRUE(waitUntil([&] { return shown("btNameField"); }));
  tap("btNameFromWifi");
  // The name comes from a coroutine, so it is waited for and not read straight after the tap.
  ASSERT_TRUE(waitUntil([&] { return made->wifiNameField() == "Home Net"; }));
  // Set on the controller directly; typing into the fields is covered by the saved-networks test.
  made->setPasswordField("secret");
  EXPECT_TRUE(screenshot("bluetooth-wifi-dialog"));
  tap("btConfirm");
  ASSERT_TRUE(
      waitUntil([&] { return !peer->writesTo(provisioning::wifiConfigUuid.toString()).empty(); }));
  EXPECT_EQ(QString::fromUtf8(peer->writesTo(provisioning::wifiConfigUuid.toString())[0].bytes),
            "ssid=Home Net passwd=secret");

  // Another tab and back: the same controller, link and texts.
  tap("addDeviceTab2");
  tap("addDeviceTab1");
  // A second controller here would mean that the link and the typed texts had been lost with the
  // first.
  EXPECT_EQ(controllersMade, 1);
  EXPECT_TRUE(shown("btConfigView"));
  EXPECT_EQ(made->wifiNameField(), "Home Net");

  // The close button ends the link and searches again.
  tap("btClose");
  EXPECT_FALSE(made->hasConnection());
  // One start came from opening the tab, the second from closing the link.
  EXPECT_EQ(scan.starts.size(), 2u);
}

TEST_F(AddDevicePageQuickTest, savedNetworksAreSelectedAndForgottenFromTheirDialog) {
  const QString history = provisioning::wifiHistoryUuid.toString();
  const QString control = provisioning::wifiControlUuid.toString();
  // The indexes have gaps on purpose of the check: rows 0, 1 and 2 stand for networks 0, 2 and 5,
  // so sending a row number instead of an index would show.
  peer->afterQueue[history] = "index/ssid\n0\tHome\n2\tLab\n5\tCafe\n";
  ASSERT_NO_FATAL_FAILURE(showPage(900, 640));
  tap("addDeviceTab1");
  scan.publish({test::bleDevice("SORVIK123456", 1)});
  settle();
  tap("btDevice0");
  // Waits for the link to be finished as well as for the view, so that the second advanced below
  // counts from a live link.
  ASSERT_TRUE(waitUntil([&] { return shown("btConfigView") && !made->isConnecting(); }));
  clock.advance(1s);
  settle();
  ASSERT_TRUE(waitUntil([&] { return shown("btNetwork0"); }));

  // A tap outside the dialog closes it and writes nothing.
  tap("btNetwork0");
  ASSERT_TRUE(waitUntil([&] { return shown("btDialogSsid"); }));
  EXPECT_EQ(text("btDialogSsid"), "Office");
  // Five pixels inside the bottom right corner, which is clear of the dialog.
  QTest::mouseClick(view.get(), Qt::LeftButton, {}, QPoint(view->width() - 5, view->height() - 5));
  settle();
  ASSERT_TRUE(waitUntil([&] { return !shown("btDialogSsid"); }));
  EXPECT_TRUE(peer->writesTo(provisioning::wifiConfigUuid.toString()).empty());

  // Typed into the dialog's fields: the password as the keyboard gives it.
  tap("btWifiSettings");
  ASSERT_TRUE(waitUntil([&] { return shown("btNameField"); }));
  // The tap gives the field the focus; type() sends its keys to whichever field has it.
  tap("btNameField");
  type("Lab");
  tap("btPasswordField");
  type("secret");
  settle();
  EXPECT_EQ(made->wifiNameField(), "Lab");
  EXPECT_EQ(made->passwordField(), "secret");
  tap("btConfirm");
  ASSERT_TRUE(
      waitUntil([&] { return !peer->writesTo(provisioning::wifiConfigUuid.toString()).empty(); }));
  EXPECT_EQ(QString::fromUtf8(peer->writesTo(provisioning::wifiConfigUuid.toString())[0].bytes),
            "ssid=Lab passwd=secret");

  // The list is read first, then shown; a tap switches the scanner to that entry.
  tap("btHistory");
  // Row 2 is the last of three, so once it shows the whole list is there.
  ASSERT_TRUE(waitUntil([&] { return shown("btSaved2"); }));
  EXPECT_TRUE(screenshot("bluetooth-saved-networks"));
  tap("btSaved1");
  ASSERT_TRUE(waitUntil([&] { return !peer->writesTo(control).empty(); }));
  // Row 1 is the entry "2\tLab", hence index 2 and not 1.
  EXPECT_EQ(QString::fromUtf8(peer->writesTo(control)[0].bytes), "SELECT_NETWORK 2");
  EXPECT_FALSE(shown("btHistoryList"));
  // The tap stayed in the dialog: the network row under it opened nothing.
  EXPECT_FALSE(shown("btDialogSsid"));

  // A long press offers to forget it; the open dialog shows the list read again.
  tap("btHistory");
  ASSERT_TRUE(waitUntil([&] { return shown("btSaved2"); }));
  // A plain tap would select the network and close the list, as it did above.
  ASSERT_TRUE(test::longPress(*view, *item("btSaved1")));
  settle();
  // Queued before the tap, so that the read following the removal finds the list without Lab
  // instead of the standing answer with three entries.
  peer->reads[history].push_back(test::ReadAnswer::bytes("index/ssid\n0\tHome\n5\tCafe\n"));
  tap("btForget");
  // The save follows the removal on the clock.
  ASSERT_TRUE(waitUntil([&] {
    // The predicate moves the clock itself, because the save is held back on stepped time and
    // would never come from waiting alone. The three writes are the earlier SELECT_NETWORK, then
    // the removal and the save.
    clock.advance(10ms);
    return peer->writesTo(control).size() == 3;
  })) << peer->writesTo(control).size();
  const auto writes = peer->writesTo(control);
  EXPECT_EQ(QString::fromUtf8(writes[1].bytes), "REMOVE_NETWORK 2");
  EXPECT_EQ(QString::fromUtf8(writes[2].bytes), "SAVE_CONFIG");
  // Both stamps are on the stepped clock, so a slow machine can't affect the gap.
  EXPECT_GE(writes[2].at - writes[1].at, 100ms);
  // With two networks left the rows are 0 and 1, so row 2 disappears whichever entry was removed;
  // the names below tell which one it was.
  ASSERT_TRUE(waitUntil([&] { return !item("btSaved2"); }));
  EXPECT_TRUE(shown("btHistoryList"));
  EXPECT_EQ(made->historySsids(), (QStringList{"Home", "Cafe"}));
}

TEST_F(AddDevicePageQuickTest, anAdapterThatIsOffShowsTheHintAndNoBar) {
  // Set before the page exists, so the controller meets an adapter that is already off.
  adapter.state = BluetoothAdapterState::Off;
  ASSERT_NO_FATAL_FAILURE(showPage(900, 640));
  tap("addDeviceTab1");
  EXPECT_EQ(text("btHeader"), "The Bluetooth is not on. Please turn on the bluetooth to continue.");
  EXPECT_TRUE(shown("btOffIcon"));
  EXPECT_FALSE(shown("btBottomBar"));
  EXPECT_TRUE(screenshot("bluetooth-off"));
  // Switched on while the page is open: the bar must appear without another tap or tab change.
  adapter.set(BluetoothAdapterState::On);
  settle();
  EXPECT_TRUE(shown("btBottomBar"));
  // Counts from the opening of the page, so the off and on phases together made a single search.
  EXPECT_EQ(scan.starts.size(), 1u);
}

}  // namespace
}  // namespace veyrun
