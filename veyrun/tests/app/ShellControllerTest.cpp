/*
 * Runs a real ShellController through first start, consent, the offline tip, menu selection and
 * the back key, with fakes at its edges. A test first sets its inputs (stored consent, internet
 * flag, channel reply, controller factory), then calls makeShell(), which builds the collaborators
 * and opens the root route, and then onReady(), which triggers the start-up steps. Dialog delays
 * are stepped through the manual timers, while waitUntil covers work that finishes asynchronously.
 * Outcomes are read from the fixture's counters, the dialog layer, the navigator's routes and the
 * logs.
 */
#include "app/ShellController.h"

#include <optional>

#include <QKeyEvent>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "app/AppController.h"
#include "app/Global.h"
#include "app/Preferences.h"
#include "channel/ChannelNames.h"
#include "channel/ChannelRegistry.h"
#include "channel/StandardCodec.h"
#include "flavors/Flavor.h"
#include "route/ControllerRegistry.h"
#include "route/Navigator.h"
#include "route/RouteGuard.h"
#include "route/Routes.h"
#include "support/LogLines.h"
#include "support/ManualTimerSource.h"
#include "support/TempFolders.h"
#include "support/TestTimeout.h"
#include "utils/LogCapture.h"
#include "utils/location/LocationController.h"
#include "widgets/dialog/OvDialog.h"
#include "widgets/dialog/QmlDialogLayer.h"

namespace veyrun {
namespace {

using namespace std::chrono_literals;

// Counts the location queries; the service is off, so nothing is fetched.
class CountingLocation final : public LocationPlatform {
 public:
  // The count rises when the coroutine body runs, which need not be before onReady() or agree()
  // returns; tests that expect a query therefore wait for it.
  QCoro::Task<LocationPermission> permission() override {
    ++permissionQueries;
    co_return LocationPermission::granted;
  }
  QCoro::Task<bool> serviceEnabled() override { co_return false; }
  QCoro::Task<Result<LocationPosition, LocationError>> currentPosition(
      std::optional<std::chrono::milliseconds>) override {
    co_return tl::unexpected(Error<LocationError>{LocationError::ServiceOff, {}});
  }
  void openAppSettings() override {}
  Subscription watchServiceStatus(std::function<void(LocationServiceStatus)>) override {
    return {};
  }

  int permissionQueries = 0;
};

// Stands in for the desktop settings controller that a later part registers.
class FlagController final : public QObject, public DesktopMenuFlag {
 public:
  void toggleMenuFlag() override {
    flag = !flag;
    ++toggles;
  }
  bool flag = false;
  // Counted apart from `flag`, which is false again after an even number of flips: the four in the
  // menu test would look like none.
  int toggles = 0;
};

class ShellControllerTest : public ::testing::Test {
 protected:
  ShellControllerTest() {
    // The entry sets the flavour before any screen; the consent window names the app by it.
    if (!F::isSet()) F::setAppFlavor(Flavor::VEYRUN);
    // Route registrations are static and outlive a fixture, so they are cleared before registering
    // here and again in the destructor; otherwise one test's pages would reach the next.
    Routes::clearRegistrations();
    Routes::registerPage("/", {QUrl("qrc:/test/Home.qml"), {}});
    Routes::registerPage("/login", {QUrl("qrc:/test/Login.qml"), {}});
    navigator.addObserver(&guard);
    dialogs.attachLayer(layer);
    // The reply is encoded when the call arrives, so a test may change apmReply after the handler
    // is set, as long as it does so before the services start.
    channels.setMessageHandler(generatedChannelName("ApmApi", "start"),
                               [this](std::span<const std::uint8_t>, BinaryReply answer) {
                                 ++apmStarts;
                                 answer.send(StandardCodec::encode(apmReply));
                               });
  }
  ~ShellControllerTest() override {
    // The layer is declared after the dialog queue and so is destroyed before it. Detaching here,
    // while both still exist, keeps the queue from holding a layer that is gone.
    dialogs.detachLayer();
    Routes::clearRegistrations();
  }

  // Call this before makeShell(): the temporary Preferences ends with the statement, and
  // makeGlobal() then opens the same file. "1" stands for agreed and "0" for refused; no value at
  // all brings up the consent window.
  void storeConsent(const QString& value) {
    Preferences(folders.path("prefs.ini")).setText("isAgreedPolicy", value);
  }

  std::unique_ptr<Global> makeGlobal() {
    GlobalDeps globalDeps;
    globalDeps.prefs = std::make_unique<Preferences>(folders.path("prefs.ini"));
    return std::make_unique<Global>(std::move(globalDeps));
  }

  // Builds in dependency order: global, the two controllers that take it, then the shell that
  // takes them all. The root route is already open on the returned shell, but onReady() is left to
  // the test, so the state before the first build can be checked too.
  ShellController& makeShell() {
    global = makeGlobal();
    app = std::make_unique<AppController>(*global);
    location = std::make_unique<LocationController>(platform, global->prefs(), [] {});
    ShellHooks hooks;
    hooks.initKavo = [this](bool isTest) { kavoStarts.push_back(isTest); };
    // Reads the member at each call instead of copying it, so a test can change the connection
    // after the shell is built.
    hooks.isInternetConnected = [this] { return internet; };
    shell = std::make_unique<ShellController>(ShellDeps{
        .global = *global,
        .navigator = navigator,
        .app = *app,
        .dialogs = dialogs,
        .dialogLayer = layer,
        .timers = timers,
        .channels = channels,
        .location = *location,
        .controllers = controllers,
        .pages = {},
        .hooks = std::move(hooks),
        .exitApp = [this](int code) { exitCodes.push_back(code); },
    });
    shell->openRoot();
    return *shell;
  }

  QStringList appLog() const { return test::logLines(folders.get().appSupport); }

  test::TempFolders folders;
  test::ManualTimerSource timers;
  OvDialog dialogs{timers};
  QmlDialogLayer layer;
  Navigator navigator;
  RouteGuard guard;
  ChannelRegistry channels;
  CountingLocation platform;
  EncodableValue apmReply = EncodableList{};
  int apmStarts = 0;
  std::vector<bool> kavoStarts;
  // Filled by the exitApp callback, which records the code so that a refusal does not end the test
  // process.
  std::vector<int> exitCodes;
  // Three states: empty means not known, and only a true value holds back the offline tip.
  std::optional<bool> internet;
  ControllerRegistry controllers;

  // These four are declared after everything they are given. Members are destroyed in reverse, so
  // the shell goes first and global last of the four, while the timers, navigator and dialog layer
  // are still alive.
  std::unique_ptr<Global> global;
  std::unique_ptr<AppController> app;
  std::unique_ptr<LocationController> location;
  std::unique_ptr<ShellController> shell;
};

TEST_F(ShellControllerTest, firstStartHoldsEverythingBehindTheConsentWindow) {
  ShellController& root = makeShell();
  root.onReady(1194);
  ASSERT_TRUE(root.consentVisible());
  ASSERT_NE(root.consent(), nullptr);
  EXPECT_FALSE(root.inputEnabled());

  // Both inputs arrive while the consent window is open and must change nothing. The five seconds
  // go well past the tip's one-second delay, so a tip scheduled too early would show by now.
  root.selectMenu(1);
  root.pressKey(Qt::Key_Escape);
  timers.advance(5s);
  EXPECT_EQ(root.currentPage(), 0);
  EXPECT_FALSE(layer.showing());
  EXPECT_EQ(apmStarts, 0);
  EXPECT_TRUE(kavoStarts.empty());
  EXPECT_EQ(platform.permissionQueries, 0);
  EXPECT_FALSE(global->phoneDevice().has_value());
}

TEST_F(ShellControllerTest, agreeingStoresConsentThenStartsServicesOnceAndTipsAfterOneSecond) {
  ShellController& root = makeShell();
  root.onReady(1194);
  root.consent()->agree();

  EXPECT_EQ(Preferences(folders.path("prefs.ini")).text("isAgreedPolicy"), QString("1"));
  EXPECT_TRUE(root.inputEnabled());
  EXPECT_FALSE(root.consentVisible());
  EXPECT_TRUE(global->phoneDevice().has_value());
  EXPECT_EQ(apmStarts, 1);
  EXPECT_EQ(kavoStarts, std::vector<bool>{false});  // PROD is no test run
  EXPECT_TRUE(test::waitUntil([this] { return platform.permissionQueries > 0; }));

  // The two steps pin the delay from both sides: nothing at 999 ms, the dialog at exactly 1000 ms.
  timers.advance(999ms);
  EXPECT_FALSE(layer.showing());
  timers.advance(1ms);
  ASSERT_TRUE(layer.showing());
  EXPECT_TRUE(layer.isSimple());
  EXPECT_EQ(layer.dialog()->title(), QString("Tip"));
  EXPECT_EQ(layer.dialog()->content(),
            QString("To ensure that you enjoy the best experience brought from VEYRUN, please "
                    "connect to internet and check the newest version in time"));
  EXPECT_TRUE(layer.dialog()->showConfirm());
  EXPECT_FALSE(layer.dialog()->showCancel());
  EXPECT_EQ(layer.dialog()->confirmText(), QString("Confirm"));

  layer.dialog()->confirm();
  timers.advance(10s);
  EXPECT_FALSE(layer.showing());
  // A second build after the consent must not start the services again, so both counts stay at
  // one.
  root.onReady(1194);
  EXPECT_EQ(apmStarts, 1);
  EXPECT_EQ(kavoStarts.size(), 1u);
}

TEST_F(ShellControllerTest, disagreeingStoresRefusalAndEndsTheApp) {
  ShellController& root = makeShell();
  root.onReady(1194);
  root.consent()->disagree();
  EXPECT_EQ(Preferences(folders.path("prefs.ini")).text("isAgreedPolicy"), QString("0"));
  EXPECT_EQ(exitCodes, std::vector<int>{0});
  EXPECT_EQ(apmStarts, 0);
}

struct TipCase {
  const char* name;
  std::optional<bool> internet;
  bool tipShown;
};

class OfflineTipTest : public ShellControllerTest, public ::testing::WithParamInterface<TipCase> {};

TEST_P(OfflineTipTest, storedConsentTipsOnlyWithoutATrueInternetFlag) {
  storeConsent("1");
  internet = GetParam().internet;
  test::LogCapture console("veyrun.app.shell");
  ShellController& root = makeShell();
  root.onReady(1194);
  EXPECT_FALSE(root.consentVisible());
  EXPECT_EQ(apmStarts, 1);

  timers.advance(1s);
  EXPECT_EQ(layer.showing(), GetParam().tipShown);
  // The log line goes with the tip: one line for "unknown" and "offline", none for "online".
  EXPECT_EQ(console.lines().filter("[main] isConnected").size(), GetParam().tipShown ? 1 : 0);
  // Closes the first tip, so that a dialog showing after the next ten seconds could only be a new
  // one.
  if (layer.showing()) layer.dialog()->confirm();

  // Losing the internet later, or another build, never tips again.
  internet = false;
  root.onReady(1194);
  timers.advance(10s);
  EXPECT_FALSE(layer.showing());
}

INSTANTIATE_TEST_SUITE_P(Flags, OfflineTipTest,
                         ::testing::Values(TipCase{"unknown", std::nullopt, true},
                                           TipCase{"offline", false, true},
                                           TipCase{"online", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShellControllerTest, failingCrashReporterIsPrintedAndIgnored) {
  storeConsent("1");
  // Three elements make the reply an error, where the default empty list is a success; the second
  // element is the text expected in the printed line.
  apmReply = EncodableList{std::string("boom"), std::string("no reporter"), EncodableValue()};
  test::LogCapture console("veyrun.app.shell");
  ShellController& root = makeShell();
  root.onReady(1194);
  ASSERT_TRUE(
      test::waitUntil([&] { return !console.lines().filter("initCrashSDK error:").isEmpty(); }));
  EXPECT_TRUE(console.lines().filter("initCrashSDK error:").first().contains("no reporter"));
  EXPECT_TRUE(root.isPluginStarted());
  EXPECT_TRUE(test::waitUntil([this] { return platform.permissionQueries > 0; }));
}

TEST_F(ShellControllerTest, firstBuildLogsTheScreenClassOnce) {
  storeConsent("1");
  ShellController& root = makeShell();
  // The line comes from the first build: 400 is logged as mobile, and the later 1194 adds no
  // second line.
  root.onReady(400);
  root.onReady(1194);
  const QStringList lines = appLog().filter("initPortrait");
  ASSERT_EQ(lines.size(), 1);
  EXPECT_TRUE(lines.first().endsWith(" I main_common::initPortrait 设备类型mobile, locked"))
      << lines.first().toStdString();
}

TEST_F(ShellControllerTest, menuSwitchesPagesAndIgnoresTheCurrentOrUnknownItem) {
  storeConsent("1");
  int made = 0;
  controllers.registerFactory(ShellController::desktopControllerName, [&made] {
    ++made;
    return std::make_unique<FlagController>();
  });
  ShellController& root = makeShell();
  // The registered factory is not used until onReady(), and the second onReady() below must reuse
  // the controller the first one made.
  EXPECT_EQ(root.desktopController(), nullptr);
  root.onReady(1194);
  root.onReady(1194);
  ASSERT_EQ(made, 1);
  auto* desktop = dynamic_cast<FlagController*>(root.desktopController());
  ASSERT_NE(desktop, nullptr);
  EXPECT_EQ(controllers.find(ShellController::desktopControllerName), desktop);
  // Created after both builds, so it counts only the notifications that the menu causes.
  QSignalSpy changes(&root, &ShellController::stateChanged);
  struct Row {
    int key;
    int page;
    int notifications;
  };
  // The rows run in order on one shell, each starting from the page the last one left. From page
  // 0, key 2 switches and notifies, the repeated 2 does not, 7 and -1 leave page 1 standing, and 0
  // returns to the start.
  for (const Row row :
       {Row{2, 2, 1}, Row{2, 2, 0}, Row{1, 1, 1}, Row{7, 1, 0}, Row{-1, 1, 0}, Row{0, 0, 1}}) {
    changes.clear();
    root.selectMenu(row.key);
    EXPECT_EQ(root.currentPage(), row.page) << "key " << row.key;
    EXPECT_EQ(changes.count(), row.notifications) << "key " << row.key;
  }
  // Every selection of a known item toggles the flag, the current one's too.
  EXPECT_EQ(desktop->toggles, 4);
}

TEST_F(ShellControllerTest, shellRunsWithoutADesktopController) {
  storeConsent("1");
  ShellController& root = makeShell();
  root.onReady(1194);
  EXPECT_EQ(root.desktopController(), nullptr);
  root.selectMenu(1);
  EXPECT_EQ(root.currentPage(), 1);
}

TEST_F(ShellControllerTest, backKeyGoesToTheDialogFirstThenPopsWhileTheBottomBarShows) {
  storeConsent("1");
  // Keeps the offline tip away, which would otherwise come up when the timers advance and take the
  // back key meant for the dialogs below.
  internet = true;
  ShellController& root = makeShell();
  root.onReady(1194);
  ASSERT_TRUE(navigator.pushNamed("/login"));

  BaseDialogOptions locked;
  locked.content = "stays";
  dialogs.showBaseDialog(DialogType::stopWorkCheck, locked);
  ASSERT_TRUE(layer.showing());
  // A dialog that is not dismissable still takes the key: it stays open, and the page below it is
  // not popped either.
  root.pressKey(Qt::Key_Escape);
  EXPECT_TRUE(layer.showing());
  EXPECT_EQ(navigator.routes().size(), 2u);
  layer.dialog()->cancel();
  timers.advance(1s);
  ASSERT_FALSE(layer.showing());

  BaseDialogOptions dismissable = locked;
  dismissable.dismissable = true;
  dialogs.showBaseDialog(DialogType::formatSsdWarn, dismissable);
  ASSERT_TRUE(layer.showing());
  // One press does one thing: it closes the dismissable dialog and leaves both routes in place.
  root.pressKey(Qt::Key_Back);
  EXPECT_FALSE(layer.showing());
  EXPECT_EQ(navigator.routes().size(), 2u);
  timers.advance(1s);

  // With no dialog open, the hidden bottom bar alone blocks the pop.
  app->hideBottomBar();
  root.pressKey(Qt::Key_Escape);
  EXPECT_EQ(navigator.routes().size(), 2u);
  app->showBottomBar();
  root.pressKey(Qt::Key_A);
  EXPECT_EQ(navigator.routes().size(), 2u);
  // The first press pops "/login", taking two routes to one; the second finds only the root, which
  // must stay.
  root.pressKey(Qt::Key_Escape);
  root.pressKey(Qt::Key_Escape);
  ASSERT_EQ(navigator.routes().size(), 1u);
  EXPECT_EQ(navigator.routes().front().name, QString("/"));
}

TEST_F(ShellControllerTest, openRootPushesTheRootRouteOnlyOnce) {
  ShellController& root = makeShell();
  // makeShell() has already opened the root, so this is the second call; it must add neither a
  // route nor a push line in the log.
  root.openRoot();
  ASSERT_EQ(navigator.routes().size(), 1u);
  EXPECT_EQ(navigator.routes().front().name, QString("/"));
  EXPECT_EQ(appLog().filter("Navigator::push 跳转页面：/").size(), 1);
}

}  // namespace
}  // namespace veyrun
