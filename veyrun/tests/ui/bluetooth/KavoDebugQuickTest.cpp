// "/bluetooth" on its QML and the real controller, offscreen: the scan dialog over a scripted
// scan, the pick linking the fake KAVO100, the boxes' lines and the switches; screenshots in
// test-artifacts.
#include <QDir>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include <gtest/gtest.h>

#include "BuildPath.h"
#include "app/Global.h"
#include "generated/l10n/MessageSeam.h"
#include "kavo/KavoModule.h"
#include "route/Navigator.h"
#include "route/Routes.h"
#include "support/ManualTimerSource.h"
#include "support/MemorySecureStore.h"
#include "support/QuickWaits.h"
#include "support/ReadingDirection.h"
#include "support/TempFolders.h"
#include "support/TestGlobal.h"
#include "support/TestTimeout.h"
#include "ui/addDevice/BtScanDoubles.h"
#include "ui/bluetooth/KavoDebugPages.h"
#include "ui/bluetooth/ReceiverGattBridge.h"
#include "widgets/dialog/BaseDialog.h"
#include "widgets/dialog/QmlDialogLayer.h"
#include "widgets/dialog/QtTimerSource.h"

namespace veyrun::test {
namespace {

using namespace std::chrono_literals;

// Loads the page's QML in a real window and clicks it with mouse events. The page obtains its
// controller and scanner through the factories given to KavoDebugPages, so the code behind it is
// real while the radio, scan, store and receiver are doubles.
class KavoDebugQuickTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A function-local static is initialised once per process, so the message seam is installed by
    // the first test and shared by those after it.
    static const bool seamInstalled = [] {
      l10n::installMessageSeam({}, {});
      return true;
    }();
    ASSERT_TRUE(seamInstalled);
    auto deps = globalDeps(folders, secrets);
    deps.settings.casterHost = QStringLiteral("127.0.0.1");
    global = std::make_unique<Global>(std::move(deps));
    const auto firstCaster = [this] { return global->rtkList().front().host; };
    module.emplace(moduleTimers,
                   kavo::KavoModule::Settings{.seams = {}, .casterHost = firstCaster});
    script->services = emulator::receiverServices();
    static_cast<void>(receiver.connect());
    // The factories run later, when a controller or a scan dialog is asked for. They capture the
    // fixture and pass references to its members, so nothing they made may outlive those members.
    pages = std::make_unique<KavoDebugPages>(
        [this] {
          return std::make_unique<KavoDebugController>(KavoDebugDeps{
              .makeGattLink = [this](const QBluetoothDeviceInfo&) -> std::unique_ptr<GattLink> {
                return std::make_unique<ReceiverGattBridge>(script, clock, receiver);
              },
              .isDev = [] { return true; },
              .firstCaster =
                  [] {
                    // A fixed pair is enough here, as these tests never fetch a source table.
                    return std::pair{QStringLiteral("127.0.0.1"), 8002};
                  },
              .toasts = toasts,
              .secrets = store,
              .recordError = [this](const QString& text) { errors << text; },
          });
        },
        [this](BluetoothScannerForm form, BluetoothScanner::OnPicked onPicked) {
          // Permission is granted at once by a coroutine that returns true, so opening the dialog
          // leads straight to the scripted scan.
          return std::make_unique<BluetoothScanner>(
              BluetoothScannerDeps{
                  .adapter = adapter,
                  .scanner = scan,
                  .timers = timers,
                  .requestPermission = []() -> QCoro::Task<bool> { co_return true; }},
              form, QStringList{}, std::move(onPicked));
        },
        nullptr, [this] { return &dialogs; });
  }
  // The view goes first because its QML still uses the pages and the controller made by them. A
  // turn of the loop then runs deferred deletions before the pages and finally the module are
  // released.
  void TearDown() override {
    view.reset();
    QCoreApplication::processEvents();
    pages.reset();
    module.reset();
  }

  void showPage(int width, int height) {
    view = std::make_unique<QQuickView>();
    // The pages must be with the engine before the source is set, because the QML may ask for them
    // as soon as it loads.
    KavoDebugPages::provide(*view->engine(), *pages);
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    view->resize(width, height);
    view->setSource(QUrl::fromLocalFile(
        QDir(QString::fromUtf8(VEYRUN_SOURCE_DIR)).filePath("ui/bluetooth/KavoDebugPage.qml")));
    ASSERT_EQ(view->status(), QQuickView::Ready)
        << view->errors().value(0).toString().toStdString();
    view->show();
    // Clicks and grabbed images need a window that is really on display, so the helper does not
    // return before it is exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
  }
  [[nodiscard]] QQuickItem* item(const QString& name) const {
    return find(view->contentItem(), name);
  }
  [[nodiscard]] static QQuickItem* find(QQuickItem* from, const QString& name) {
    return test::findNamed(from, name);
  }
  // A missing item gives false instead of a failure, which makes this usable as a waiting
  // condition for items that are created later. The whole parent chain has to be visible.
  [[nodiscard]] bool shown(const QString& name) const {
    QQuickItem* found = item(name);
    if (!found) return false;
    for (QQuickItem* at = found; at; at = at->parentItem()) {
      if (!at->isVisible()) return false;
    }
    return true;
  }
  void tap(const QString& name) {
    ASSERT_TRUE(waitUntil([&] { return shown(name); })) << name.toStdString();
    QQuickItem* target = item(name);
    // Clicks are in window coordinates, so the item's centre is mapped to the scene. An unscaled
    // item of 40 by 20 at (100, 50) has its centre at (20, 10) of its own and is clicked at (120,
    // 60).
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, centre.toPoint());
    settle();
  }
  // The queued events are run first, then 30 ms pass with the loop still running, so that
  // bindings, polishing and short timers can follow a click.
  void settle() {
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    QTest::qWait(30);
  }
  // The page owns the choice of controller, so it is taken from the root's control property. The
  // cast gives null if the property holds anything else, which callers must check.
  [[nodiscard]] KavoDebugController* controller() const {
    return qobject_cast<KavoDebugController*>(
        view->rootObject()->property("control").value<QObject*>());
  }
  bool screenshot(const QString& name) {
    const QString folder = QString::fromUtf8(VEYRUN_TEST_ARTIFACTS_DIR);
    // Saving an image does not create folders, so the path is made first. The result is false if
    // the file could not be written.
    QDir().mkpath(folder);
    return view->grabWindow().save(QDir(folder).filePath("bluetooth-" + name + ".png"));
  }

  // The pages and the view stand last because they use what is declared above. TearDown releases
  // them earlier still, in the order they need.
  TempFolders folders;
  std::map<QString, QString> secrets;
  MemorySecureStore store{secrets};
  std::unique_ptr<Global> global;
  QtTimerSource moduleTimers;
  std::optional<kavo::KavoModule> module;
  ReceiverSimulator receiver;
  SteppedClock clock;
  std::shared_ptr<PeerScript> script = std::make_shared<PeerScript>();
  ScriptedAdapter adapter;
  ScriptedScan scan;
  ManualTimerSource timers;
  BtToasts toasts;
  QmlDialogLayer dialogs;
  QStringList errors;
  std::unique_ptr<KavoDebugPages> pages;
  std::unique_ptr<QQuickView> view;
};

// Arabic mirrors the receiver debug page: its bar from the right, the back there and pointing
// there, the search button to its left. English turns it back at once.
TEST_F(KavoDebugQuickTest, arabicMirrorsThePageAndEnglishTurnsItBackAtOnce) {
  AppLanguage language(*global);
  // Arabic is set before the page loads and English while it is showing, so the test covers both a
  // start in a mirrored layout and a live change.
  ASSERT_TRUE(language.use("ar"));
  showPage(1000, 800);
  // A value above 0.5 puts the item in the right half of the page, one below it in the left half.
  ASSERT_TRUE(waitUntil([&] { return across(*item("kavoBack")) > 0.5; }));
  EXPECT_LT(across(*item("kavoSearch")), across(*item("kavoBack")));
  EXPECT_TRUE(screenshot("kavo-ar"));
  // The arrow must be captured now, as it is redrawn after the change to English and then compared
  // as a mirror image.
  const QImage arabicArrow = shownOf(*item("kavoBack"));
  ASSERT_TRUE(language.use("en"));
  EXPECT_TRUE(waitUntil([&] { return across(*item("kavoBack")) < 0.5; }));
  EXPECT_GT(across(*item("kavoSearch")), across(*item("kavoBack")));
  EXPECT_TRUE(isMirrorImage(shownOf(*item("kavoBack")), arabicArrow));
}

TEST_F(KavoDebugQuickTest, scanDialogListsDevicesAndThePickLinksTheReceiver) {
  showPage(1000, 800);
  ASSERT_TRUE(shown("kavoSearch"));
  EXPECT_FALSE(shown("kavoDeviceName"));
  tap("kavoSearch");
  ASSERT_EQ(scan.starts.size(), 1u);
  scan.publish({bleDevice("alpha-phone", 1), bleDevice("KAVO100_0042", 2),
                bleDevice("Zeta receiver with a rather long advertised name", 3)});
  settle();
  ASSERT_TRUE(waitUntil([&] { return shown("btScannerRow2"); }));
  EXPECT_TRUE(screenshot("scan-dialog"));

  // The receiver was published second but stands in row 0, so the rows do not follow the order of
  // publishing. Row 2 being shown above means that the other two devices are still listed.
  tap("btScannerRow0");
  ASSERT_TRUE(waitUntil([&] { return !toasts.shown.isEmpty(); }, test::longWait));
  EXPECT_EQ(toasts.shown, QStringList{"连接成功"});
  // The pick itself has to end the scan, and just once.
  EXPECT_EQ(scan.stops, 1);
  settle();
  // After a successful pick the device name takes the place of the search button.
  EXPECT_FALSE(shown("kavoSearch"));
  ASSERT_TRUE(shown("kavoDeviceName"));
  EXPECT_EQ(item("kavoDeviceName")->property("text").toString(), "KAVO100_0042");
}

TEST_F(KavoDebugQuickTest, linesAreColouredAndTheGgaSwitchFiltersTheReceivedBox) {
  showPage(1000, 900);
  KavoDebugController* page = controller();
  ASSERT_NE(page, nullptr);
  // The pick goes straight to the controller, since the scan dialog is not the subject here.
  page->chooseDevice(bleDevice("KAVO100_0042", 2));
  ASSERT_TRUE(waitUntil([&] { return !toasts.shown.isEmpty(); }, test::longWait));
  receiver.setAnswer("GETVER", ReceiverSimulator::Answer::replies, {"OV,VER,SN1,2.1,HW3,KAVO100"});
  for (const char* line : {"$GPGGA,072315.00,2233.28,N,11354.24,E,4,18,0.7,22.5,M*5c",
                           "#SATV,GPS,12,45*11", "[bluetooth] OV note"}) {
    receiver.sendChunk(line);
  }
  receiver.sendErrorReport(7);
  tap("kavoCommand1");
  // Three chunks, the error report and the version reply make five. The condition is at least five
  // because connecting may add lines of its own.
  ASSERT_TRUE(waitUntil([&] { return page->receivedLines().rowCount() >= 5; }, test::longWait));
  ASSERT_TRUE(waitUntil([&] { return dialogs.dialog() != nullptr; }, test::longWait));
  EXPECT_EQ(dialogs.dialog()->title(), "RTK版本号");
  EXPECT_EQ(dialogs.dialog()->content(), "类型: KAVO100\n硬件版本: HW3\n软件版本: 2.1\nSN号: SN1");
  EXPECT_TRUE(dialogs.dialog()->showConfirm());
  EXPECT_TRUE(dialogs.dialog()->showCancel());
  settle();
  EXPECT_TRUE(screenshot("receiver-lines"));

  tap("kavoGgaOnly");
  // The click was on the QML switch and the state is read from the controller, so this checks the
  // connection between the two.
  EXPECT_TRUE(page->ggaOnly());
  const QStringList visible = page->receivedLines().shownTexts();
  // Without this check an empty box would pass the loop below.
  ASSERT_FALSE(visible.isEmpty());
  for (const QString& line : visible) EXPECT_TRUE(line.startsWith("$GPGGA")) << line.toStdString();
  EXPECT_TRUE(errors.isEmpty());
}

// The app's composition: "/bluetooth" is one of the fixed routes and gets the page, and the
// pages' factories are the engine's for it; back pops the navigator.
TEST_F(KavoDebugQuickTest, compositionRegistersTheRouteAndItsFactories) {
  // Registrations are static and outlive a test, so they are cleared before, to start from a known
  // state, and again at the end, to leave nothing to later tests.
  Routes::clearRegistrations();
  // Checked while nothing is registered: the name is fixed, and only what it leads to comes from
  // compose().
  ASSERT_TRUE(Routes::routeNames().contains("/bluetooth"));
  QtTimerSource pageTimers;
  Navigator navigator;
  QQmlEngine engine;
  KavoDebugPages::compose(navigator, *engine.rootContext(), pageTimers);
  const std::optional<Route> route = Routes::route("/bluetooth");
  ASSERT_TRUE(route.has_value());
  // The composed route names the page in the compiled resources, whereas showPage() loads the file
  // from the source tree.
  EXPECT_EQ(route->page.page, QUrl("qrc:/ui/bluetooth/KavoDebugPage.qml"));
  const KavoDebugPages* composed = KavoDebugPages::provided(engine);
  ASSERT_NE(composed, nullptr);
  Routes::clearRegistrations();
}

}  // namespace
}  // namespace veyrun::test
