// The scanner Bluetooth LE debug page on its QML and the real controller, offscreen: the
// scanner-form dialog over a scripted scan, the pick connecting a scripted provisioning
// peripheral, the buttons and the input row; screenshots in portrait and landscape.
#include <QDir>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "BuildPath.h"
#include "slam/service/SlamBtManager.h"
#include "slam/service/ble/FakeGattPeer.h"
#include "slam/service/ble/SteppedClock.h"
#include "support/ManualTimerSource.h"
#include "support/QuickWaits.h"
#include "support/ReadingDirection.h"
#include "support/TempFolders.h"
#include "support/TestTimeout.h"
#include "ui/addDevice/BtScanDoubles.h"
#include "ui/bluetooth/SlamBtDebugPages.h"

namespace veyrun::test {
namespace {

using namespace std::chrono_literals;

// Kept as text because the peer script files its recorded writes under the characteristic's UUID
// string.
const QString configUuid = provisioning::wifiConfigUuid.toString();

// The pages, manager and controller are real, and the doubles sit at the edges: a scripted scan
// and adapter for the dialog, and a fake peripheral behind each link the manager opens. A test
// prepares `script` before it picks a device, acts through the window or the controller, then
// reads the result from the page, the controller's models or the writes the script recorded.
class SlamBtDebugQuickTest : public ::testing::Test {
 protected:
  void SetUp() override {
    script->services = provisioningServices();
    // The link's pauses run on the stepped clock; keep it moving while the page waits.
    ticker.setInterval(5);
    // Each tick adds 20 ms of stepped time per 5 ms of real time, so the link's pauses pass about
    // four times faster. The tick needs a running event loop, which is why the tests wait through
    // `waitUntil` and `settle` instead of sleeping.
    QObject::connect(&ticker, &QTimer::timeout, [this] { clock.advance(20ms); });
    ticker.start();
    // The pages get two factories, one for the controller and one for the scanner. Both lambdas
    // capture the fixture, so its members must outlive the pages.
    pages = std::make_unique<SlamBtDebugPages>(
        [this] { return std::make_unique<SlamBtDebugController>(manager); },
        [this](BluetoothScannerForm form, BluetoothScanner::OnPicked onPicked) {
          // The permission coroutine answers true at once, so no platform prompt can hold up the
          // scan. The name filter is the single prefix "TRN02K".
          return std::make_unique<BluetoothScanner>(
              BluetoothScannerDeps{
                  .adapter = adapter,
                  .scanner = scan,
                  .timers = timers,
                  .requestPermission = []() -> QCoro::Task<bool> { co_return true; }},
              form, QStringList{"TRN02K"}, std::move(onPicked));
        },
        nullptr);
  }
  // The view goes first, since its QML items are bound to what `pages` provides. Events already
  // queued then run while `pages` still exists, and the pages are dropped last.
  void TearDown() override {
    view.reset();
    QCoreApplication::processEvents();
    pages.reset();
  }

  // Loads the page from the source tree into a fresh window. The root object follows the window's
  // size, which the landscape part of the layout test relies on when it resizes the view.
  void showPage(int width, int height) {
    view = std::make_unique<QQuickView>();
    // Has to come before `setSource`: the bindings are evaluated while the QML loads and would
    // otherwise find nothing to bind to.
    SlamBtDebugPages::provide(*view->engine(), *pages);
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    view->resize(width, height);
    view->setSource(QUrl::fromLocalFile(
        QDir(QString::fromUtf8(VEYRUN_SOURCE_DIR)).filePath("ui/bluetooth/SlamBtDebug.qml")));
    // A local file loads synchronously, so the status is final here. On a QML error the first
    // message is printed with the failure.
    ASSERT_EQ(view->status(), QQuickView::Ready)
        << view->errors().value(0).toString().toStdString();
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
  }
  // Gives null when no item has the name, so a test that dereferences the result must know that
  // the item exists.
  [[nodiscard]] QQuickItem* item(const QString& name) const {
    return find(view->contentItem(), name);
  }
  [[nodiscard]] static QQuickItem* find(QQuickItem* from, const QString& name) {
    return test::findNamed(from, name);
  }
  // An item that does not exist counts as hidden, so a wait can poll for a dialog row before it is
  // created. Opacity and position are not looked at.
  [[nodiscard]] bool shown(const QString& name) const {
    QQuickItem* found = item(name);
    if (!found) return false;
    for (QQuickItem* at = found; at; at = at->parentItem()) {
      if (!at->isVisible()) return false;
    }
    return true;
  }
  // Sends a real mouse click to the item's centre in scene coordinates, so an item lying on top
  // would receive it instead. The assertion leaves just this helper; the calling test carries on.
  void tap(const QString& name) {
    ASSERT_TRUE(waitUntil([&] { return shown(name); })) << name.toStdString();
    QQuickItem* target = item(name);
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, centre.toPoint());
    settle();
  }
  // The keys go to whichever item has the focus, so tap the field first. Characters outside
  // Latin-1 turn into 0 and cannot be typed this way.
  void typeText(const QString& text) {
    for (const QChar c : text) QTest::keyClick(view.get(), c.toLatin1());
  }
  // The repeated rounds let events that post further events run through; the 30 ms afterwards give
  // timers and the renderer real time.
  void settle() {
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    QTest::qWait(30);
  }
  // Reads the controller from the root object's "control" property, so it works only after
  // `showPage` has loaded the page.
  [[nodiscard]] SlamBtDebugController* controller() const {
    return qobject_cast<SlamBtDebugController*>(
        view->rootObject()->property("control").value<QObject*>());
  }
  bool screenshot(const QString& name) {
    const QString folder = QString::fromUtf8(VEYRUN_TEST_ARTIFACTS_DIR);
    QDir().mkpath(folder);
    return view->grabWindow().save(QDir(folder).filePath("slam-bt-debug-" + name + ".png"));
  }
  // Scene coordinates make boxes with different parents comparable.
  [[nodiscard]] QRectF sceneRect(const QString& name) const {
    QQuickItem* found = item(name);
    return found ? found->mapRectToScene(QRectF(0, 0, found->width(), found->height())) : QRectF();
  }

  TempFolders folders;
  SteppedClock clock;
  QTimer ticker;
  DecodeManager decoders;
  std::shared_ptr<PeerScript> script = std::make_shared<PeerScript>();
  // Each link is a new peer over the same shared script, so a test can still read the writes
  // whatever becomes of the link.
  SlamBtManager manager{[this](const QBluetoothDeviceInfo&) -> std::unique_ptr<GattLink> {
                          return std::make_unique<FakeGattPeer>(script, clock);
                        },
                        clock, decoders};
  ScriptedAdapter adapter;
  ScriptedScan scan;
  ManualTimerSource timers;
  std::unique_ptr<SlamBtDebugPages> pages;
  std::unique_ptr<QQuickView> view;
};

// Arabic mirrors the scanner's Bluetooth debug page: its bar from the right, the back there and
// pointing there, the title to its left. English turns it back at once.
TEST_F(SlamBtDebugQuickTest, arabicMirrorsThePageAndEnglishTurnsItBackAtOnce) {
  AppLanguage language;
  ASSERT_TRUE(language.use("ar"));
  showPage(1000, 800);
  ASSERT_TRUE(waitUntil([&] { return across(*item("slamBtBack")) > 0.5; }));
  EXPECT_LT(across(*item("slamBtTitle")), across(*item("slamBtBack")));
  EXPECT_TRUE(screenshot("landscape-ar"));
  // Taken before the language changes, so that the last check can prove the arrow itself was
  // turned and not merely moved.
  const QImage arabicArrow = shownOf(*item("slamBtBack"));
  ASSERT_TRUE(language.use("en"));
  EXPECT_TRUE(waitUntil([&] { return across(*item("slamBtBack")) < 0.5; }));
  EXPECT_GT(across(*item("slamBtTitle")), across(*item("slamBtBack")));
  EXPECT_TRUE(isMirrorImage(shownOf(*item("slamBtBack")), arabicArrow));
}

TEST_F(SlamBtDebugQuickTest, theScannerDialogListsScannersAndThePickConnectsOne) {
  showPage(480, 800);
  EXPECT_EQ(item("slamBtTitle")->property("text").toString(), "无设备");
  tap("slamBtScan");
  ASSERT_EQ(scan.starts.size(), 1u);
  // The filter is case-sensitive and anchored at the start: "trn02k1" and "xTRN02K1" drop out and
  // two devices stay. Row names count from zero, so row 1 is the last one and row 2 must be
  // missing. Row 1 turns out to be TRN02K0042, although TRN02K0007 was published after it.
  scan.publish({bleDevice("trn02k1", 1), bleDevice("TRN02K0042", 2), bleDevice("xTRN02K1", 3),
                bleDevice("TRN02K0007", 4)});
  settle();
  ASSERT_TRUE(waitUntil([&] { return shown("btScannerRow1"); }));
  EXPECT_FALSE(shown("btScannerRow2"));
  EXPECT_TRUE(screenshot("scan-dialog"));

  tap("btScannerRow1");
  ASSERT_TRUE(
      waitUntil([&] { return item("slamBtTitle")->property("text").toString() == "TRN02K0042"; }));
  ASSERT_TRUE(waitUntil([&] { return controller()->receivedModel()->rowCount() >= 4; }));
  EXPECT_EQ(controller()->receivedModel()->shownTexts().constFirst(), "discover services...");
  EXPECT_TRUE(shown("slamBtScan"));  // the button stays available
}

TEST_F(SlamBtDebugQuickTest, setSendsTheTypedNetworkAndThePasswordShowsDots) {
  showPage(480, 800);
  // Picks through the controller directly, because the dialog has its own test.
  controller()->pick(bleDevice("TRN02K0042", 2));
  ASSERT_TRUE(waitUntil([&] { return controller()->receivedModel()->rowCount() >= 4; }));
  EXPECT_FALSE(item("slamBtSet")->isEnabled());

  tap("slamBtWifiName");
  typeText("net");
  tap("slamBtPassword");
  typeText("pw");
  settle();
  EXPECT_TRUE(item("slamBtSet")->isEnabled());
  EXPECT_EQ(item("slamBtPassword")->property("echoMode").toInt(), 2);  // TextInput.Password
  EXPECT_NE(item("slamBtPassword")->property("displayText").toString(), "pw");
  tap("slamBtSet");

  // The write goes out over the link some time after the tap, so it is waited for. Name and
  // password travel together in one write.
  ASSERT_TRUE(waitUntil([&] { return !script->writesTo(configUuid).empty(); }));
  EXPECT_EQ(script->writesTo(configUuid).front().bytes, "ssid=net passwd=pw");
}

TEST_F(SlamBtDebugQuickTest, theBoxesStandAboveEachOtherInPortraitAndSideBySideInLandscape) {
  const QByteArray networks =
      "bssid\tfrequency\tsignal level\tflags\tssid\n"
      "02:00:00:00:00:01\t2412\t-40\t[WPA2-PSK-CCMP][ESS]\tOffice\n";
  // The chunk list holds one entry of the full size, so the whole table arrives in a single piece.
  script->queueChunks(provisioning::wifiListUuid.toString(), networks, {networks.size()});
  showPage(480, 800);
  controller()->pick(bleDevice("TRN02K0042", 2));
  ASSERT_TRUE(waitUntil([&] { return controller()->receivedModel()->rowCount() >= 4; }));
  controller()->updateText("ECODE 3");
  controller()->updateText("$OV,GETVER*11");
  tap("slamBtList");
  // Seven counts the four rows of the connection, the two texts given above and at least one row
  // from the list answer.
  ASSERT_TRUE(waitUntil([&] { return controller()->receivedModel()->rowCount() >= 7; }));
  settle();
  const QRectF received = sceneRect("slamBtReceived");
  const QRectF sent = sceneRect("slamBtSent");
  EXPECT_GE(sent.top(), received.bottom());
  // The received box gets twice the share of the sent box. The 8 pixels leave room for spacing and
  // rounding: with a sent box of 200, anything from 392 to 408 passes.
  EXPECT_NEAR(received.height(), 2 * sent.height(), 8);
  EXPECT_TRUE(screenshot("portrait"));

  // The same window is resized without reloading, so the layout has to change over by itself.
  view->resize(900, 500);
  settle();
  const QRectF wideReceived = sceneRect("slamBtReceived");
  const QRectF wideSent = sceneRect("slamBtSent");
  EXPECT_GE(wideSent.left(), wideReceived.right());
  EXPECT_NEAR(wideReceived.width(), 2 * wideSent.width(), 8);
  EXPECT_TRUE(screenshot("landscape"));

  // Switching the filter on also empties the received box, including the rows that were there
  // before.
  tap("slamBtGga");
  EXPECT_TRUE(controller()->ggaOnly());
  EXPECT_TRUE(controller()->receivedModel()->shownTexts().isEmpty());
}

}  // namespace
}  // namespace veyrun::test
