/*
 * Checks what exists during a run of the app and in which order it is taken down. An AppLifetime
 * is built in an inner scope, and a probe controller is created through the registry from the
 * parts it hands out. When the scope ends, the probe's destructor records whether the app
 * controller and the QML context still live, and the test reads those records afterwards.
 */
#include "app/AppLifetime.h"

#include <map>

#include <QPointer>
#include <QQmlContext>

#include <gtest/gtest.h>

#include "app/AppController.h"
#include "app/Global.h"
#include "route/ControllerRegistry.h"
#include "support/TestGlobal.h"

namespace veyrun {
namespace {

// A controller a later part registers at composition; it notes what still lives when it goes.
class ProbeController final : public QObject {
 public:
  // The two flags are references to the test's locals, which must outlive the probe, since it
  // writes them while being destroyed.
  ProbeController(AppController& app, QQmlContext& context, bool& appAlive, bool& qmlAlive)
      : app(&app), context(&context), appAlive(appAlive), qmlAlive(qmlAlive) {}
  // A QPointer turns null once its object is destroyed, so asking here is valid even when the
  // object is already gone.
  ~ProbeController() override {
    appAlive = !app.isNull();
    qmlAlive = !context.isNull();
  }

 private:
  QPointer<AppController> app;
  QPointer<QQmlContext> context;
  bool& appAlive;
  bool& qmlAlive;
};

TEST(AppLifetimeTest, theAppControllerLivesInTheRegistryAndTheEngineGoesFirst) {
  test::TempFolders folders;
  std::map<QString, QString> secrets;
  Global::install(std::make_unique<Global>(test::globalDeps(folders, secrets)));
  AppController* given = nullptr;
  QObject* registered = nullptr;
  // Both flags start at the opposite of the expected value, so the test fails if the probe's
  // destructor does not run.
  bool appAliveAtProbeEnd = false;
  bool qmlAliveAtProbeEnd = true;
  {
    AppLifetime run(StartupHooks{});
    const ShellParts parts = run.parts();
    given = &parts.app;
    registered = ControllerRegistry::instance().find(AppController::registryName);
    ControllerRegistry::instance().registerFactory("Probe", [&, context = &parts.context] {
      return std::make_unique<ProbeController>(parts.app, *context, appAliveAtProbeEnd,
                                               qmlAliveAtProbeEnd);
    });
    (void)ControllerRegistry::instance().findOrCreate("Probe");
    ASSERT_NE(given, nullptr);
    EXPECT_EQ(registered, given);
    // The run's services are the ones its parts reach through instance().
    ToastService::instance().showToast("reachable");
    EXPECT_TRUE(ToastService::instance().toastVisible());
  }
  // The context is gone but the app controller is not: controllers are released after the engine,
  // and the probe before the app controller.
  EXPECT_FALSE(qmlAliveAtProbeEnd);
  EXPECT_TRUE(appAliveAtProbeEnd);
  EXPECT_EQ(ControllerRegistry::instance().find(AppController::registryName), nullptr);
  EXPECT_FALSE(ControllerRegistry::instance().isRegistered("Probe"));
}

}  // namespace
}  // namespace veyrun
