// The work screens as the app's shell composes them: the one remaining-photo count (0) and
// the floating status in the root context for the whole run, "/capture" with its page, and a
// run that ends cleanly with a stand-by page's registrations removed.
#include "ui/slam/WorkScreensStartup.h"

#include <map>

#include <QQmlContext>

#include <gtest/gtest.h>

#include "app/AppLifetime.h"
#include "app/Global.h"
#include "generated/ravlo/CloudEnginManager.h"
#include "kavo/ui/coord/GpsStateExt.h"
#include "route/ControllerRegistry.h"
#include "route/Routes.h"
#include "slam/helper/HttpServerManager.h"
#include "slam/helper/SlamDataHelper.h"
#include "slam/src/protocol/SlamCloudPointDataClient.h"
#include "slam/src/rtk/RtkManager.h"
#include "support/ManualTimerSource.h"
#include "support/TestGlobal.h"
#include "ui/slam/WorkPageParts.h"
#include "ui/slam/WorkScreens.h"
#include "ui/slam/settings/SlamSettingsController.h"
#include "ui/slam/waring/SlamWaringController.h"
#include "ui/slam/waring/WaringSources.h"
#include "ui/status/RemainPhotoCountCubit.h"
#include "ui/status/SlamFloatingStatus.h"
#include "utils/KeepAwake.h"

namespace veyrun {
namespace {

// The run's viewer facade, over no library: every viewer call fails and is logged.
struct NoLibraryViewer {
  explicit NoLibraryViewer(test::TempFolders& folders)
      : engine(
            {.libraryPath = folders.path("no-libravlo.so"), .cacheFolder = folders.path("cache")},
            Global::instance().prefs()) {}
  CloudEnginManager engine;
};

// The global state and an empty route table for one test, both put back on every exit.
class WorkScreensStartup : public ::testing::Test {
 protected:
  void SetUp() override {
    Global::install(std::make_unique<Global>(test::globalDeps(folders, secrets)));
    Routes::clearRegistrations();
    viewer.emplace(folders);
  }
  void TearDown() override {
    viewer.reset();
    Global::install(nullptr);
    Routes::clearRegistrations();
  }

  WorkScreens& compose(const ShellParts& shell) {
    return composeWorkScreens(shell.navigator, shell.context,
                              {.timers = shell.timers, .rtk = rtk, .keepAwake = keepAwake}, hub,
                              &kavo::GpsStateExt::displayName,
                              [this]() -> CloudEnginManager& { return viewer->engine; });
  }

  test::TempFolders folders;
  std::map<QString, QString> secrets;
  std::optional<NoLibraryViewer> viewer;
  SlamDataHelper hub{HttpServerManager::getInstance(), SlamCloudPointDataClient::getInstance(), {}};
  test::ManualTimerSource linkTimers;
  RtkManager rtk{linkTimers, RtkLinkSettings{}, [] { return QDateTime::currentDateTime(); }};
  RecordingKeepAwake awake;
  KeepAwake keepAwake{awake};
};

TEST_F(WorkScreensStartup, theShellHoldsOneCountAndOnePillAndGivesCaptureItsPage) {
  AppLifetime run(StartupHooks{});
  const ShellParts shell = run.parts();
  WorkScreens* composed = &compose(shell);
  ASSERT_NE(composed, nullptr);
  // What QML reads: the engine's WorkScreens and its count and pill.
  WorkScreens* given = WorkScreens::provided(*shell.context.engine());
  ASSERT_EQ(given, composed);
  const QVariant count = given->property("remainPhotoCount");
  const QVariant pill = given->property("floatingStatus");
  auto* cubit = qobject_cast<RemainPhotoCountCubit*>(count.value<QObject*>());
  ASSERT_EQ(cubit, &composed->remainPhotos());
  EXPECT_EQ(cubit->count(), 0);
  EXPECT_EQ(qobject_cast<SlamFloatingStatus*>(pill.value<QObject*>()), &composed->floating());
  EXPECT_FALSE(composed->floating().shown());
  EXPECT_EQ(composed->fixNames()(kavo::GpsState::fixedSolution), "Fixed");
  const auto capture = Routes::route(QStringLiteral("/capture"));
  ASSERT_TRUE(capture);
  EXPECT_EQ(capture->page.page, QUrl(QStringLiteral("qrc:/ui/capture/CapturePage.qml")));
  // Without a stand-by page there is no test-shot controller, and its page has none either.
  QObject* captureState = composed->openCapture();
  ASSERT_NE(captureState, nullptr);
  EXPECT_EQ(captureState->property("controller").value<QObject*>(), nullptr);
  EXPECT_EQ(composed->openStandby(nullptr), nullptr);
}

// The work page's parts on the shell's composition: a banner registers with the run's warning
// sources while it is open, and the settings menu's page area is one registered controller.
// The sources are the run's: none is left installed once it has ended.
TEST_F(WorkScreensStartup, theWorkPagePartsComeFromTheRunsRegistryAndWarningSources) {
  {
    AppLifetime run(StartupHooks{});
    const ShellParts shell = run.parts();
    compose(shell);
    QObject* parts = WorkPageParts::provided(*shell.context.engine());
    ASSERT_NE(parts, nullptr);
    ASSERT_TRUE(WaringSources::isInstalled());
    SlamWaringController* banner = nullptr;
    ASSERT_TRUE(QMetaObject::invokeMethod(parts, "openWaring",
                                          Q_RETURN_ARG(veyrun::SlamWaringController*, banner)));
    ASSERT_NE(banner, nullptr);
    EXPECT_TRUE(WaringSources::instance().device().isRunning());
    EXPECT_TRUE(WaringSources::instance().odometry().isRunning());
    QMetaObject::invokeMethod(parts, "close", Q_ARG(QObject*, static_cast<QObject*>(banner)));
    EXPECT_FALSE(WaringSources::instance().device().isRunning());
    EXPECT_FALSE(WaringSources::instance().odometry().isRunning());
    SlamSettingsController* menu = nullptr;
    ASSERT_TRUE(QMetaObject::invokeMethod(parts, "openSettingsMenu",
                                          Q_RETURN_ARG(veyrun::SlamSettingsController*, menu)));
    EXPECT_NE(menu, nullptr);
    EXPECT_EQ(ControllerRegistry::instance().find(QStringLiteral("SlamSettingsController")), menu);
    QMetaObject::invokeMethod(parts, "close", Q_ARG(QObject*, static_cast<QObject*>(menu)));
    EXPECT_EQ(ControllerRegistry::instance().find(QStringLiteral("SlamSettingsController")),
              nullptr);
  }
  EXPECT_FALSE(WaringSources::isInstalled());
}

// "/slam" on the shell's composition: a scanner gives the work page with the scanner and the
// work pages' key; anything else gives no page. The pages' factory makes nothing without a
// scanner the known-device store holds.
}  // namespace
}  // namespace veyrun
