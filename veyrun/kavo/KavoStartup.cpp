#include "kavo/KavoStartup.h"

#include <memory>
#include <optional>

#include <QPointer>
#include <QQmlContext>
#include <QUuid>

#include "app/AppController.h"
#include "app/AppFolders.h"
#include "app/Global.h"
#include "app/KeychainSecureStore.h"
#include "flavors/Flavor.h"
#include "kavo/KavoModule.h"
#include "kavo/KavoServices.h"
#include "kavo/data/ProjectRepository.h"
#include "kavo/rtk/core/RtkConsole.h"
#include "kavo/ui/KavoKit.h"
#include "kavo/ui/KavoToast.h"
#include "kavo/ui/common/ModalLayer.h"
#include "kavo/ui/coord/CoordPages.h"
#include "kavo/ui/coord/photo/QtCameraProvider.h"
#include "kavo/ui/coord/system/CoordSystemScreens.h"
#include "kavo/ui/measure/MeasurePages.h"
#include "kavo/ui/measure/PointMeasureBloc.h"
#include "kavo/ui/project/ProjectScreens.h"
#include "kavo/ui/settings/cors/CorsPages.h"
#include "kavo/ui/status/ReceiverPages.h"
#include "route/ControllerRegistry.h"
#include "utils/AppInstance.h"
#include "utils/location/LocationController.h"
#include "widgets/overlay/ToastService.h"

namespace kavo {
namespace {

// What the hooks share; it lives with the hooks and is emptied at the end of the run.
struct Composition {
  std::optional<veyrun::SystemConnectivityChanges> connectivity;
  // Made before the module and ended after it: the module start uses them.
  std::optional<KavoServices> services;
  std::optional<KavoModule> module;
  QPointer<veyrun::Navigator> navigator;
  // The module's modal layer, which the window's content shows.
  std::optional<ModalLayer> modal;
  std::optional<veyrun::AppInstance<ModalLayer>::Scope> modalInstalled;
  // The module start's message dialogs (the APN hint) on that layer.
  std::optional<ModalMessageDialogs> dialogs;
  // The coordinate-system page's controllers and the reader of stored systems they use.
  std::optional<veyrun::KeychainSecureStore> keychain;
  std::optional<CoordinateSystemRepository> coordSystems;
  std::optional<CoordSystemScreens> coordSystemScreens;
  // The project pages' controllers and the project select dialog.
  std::optional<ProjectScreens> projectScreens;
  // Makes the point measurement page's controller.
  std::optional<MeasurePages> measurePages;
  // Makes the CORS pages' form states.
  std::optional<CorsPages> corsPages;
  // Makes the coordinate point pages' controllers.
  std::optional<CoordPages> coordPages;
  // Makes the status details, static station and APN pages' controllers.
  std::optional<ReceiverPages> receiverPages;
};

QString firstCasterHost() {
  const auto& presets = veyrun::Global::instance().rtkList();
  return presets.empty() ? QString() : presets.front().host;
}

}  // namespace

void KavoStartup::compose(veyrun::StartupHooks& hooks) {
  auto composition = std::make_shared<Composition>();
  hooks.composeShell = [composition, before = std::move(hooks.composeShell)](
                           veyrun::AppController& app, veyrun::Navigator& navigator,
                           QQmlContext& context) {
    if (before) before(app, navigator, context);
    registerKitTypes();
    composition->navigator = &navigator;
    composition->modal.emplace();
    composition->modalInstalled.emplace(*composition->modal);
    composition->dialogs.emplace(*composition->modal);
    context.setContextProperty(QStringLiteral("kavoModal"), &*composition->modal);
    composition->keychain.emplace();
    composition->coordSystems.emplace(*composition->keychain);
    ProjectScreens::registerRoutes(QUrl(QStringLiteral("qrc:/")));
    composition->projectScreens.emplace(ProjectScreens::Deps{
        .projects = []() -> ProjectRepository& { return ProjectRepository::instance(); },
        .modal = *composition->modal,
        .navigator = navigator});
    context.setContextProperty(QStringLiteral("projectScreens"), &*composition->projectScreens);
    CoordSystemScreens::registerRoutes(QUrl(QStringLiteral("qrc:/")));
    composition->coordSystemScreens.emplace(CoordSystemScreens::Deps{
        .projects = []() -> ProjectRepository& { return ProjectRepository::instance(); },
        .systems = *composition->coordSystems,
        .location = []() -> veyrun::LocationController& {
          return veyrun::LocationController::instance();
        },
        .modal = *composition->modal,
        .navigator = navigator,
        .toast = [](const QString& text) { showToast(text); },
        // The project screens outlive these: the end of the run resets them after.
        .selectProject =
            [screens =
                 &*composition->projectScreens](std::function<void(const RtkProject&)> chosen) {
              screens->selectProject(std::move(chosen));
            }});
    context.setContextProperty(QStringLiteral("coordSystemScreens"),
                               &*composition->coordSystemScreens);
    composition->connectivity.emplace();
    composition->services.emplace(KavoServices::production(*composition->connectivity));
    composition->module.emplace(
        KavoModule::Settings{.seams = composition->services->seams(*composition->dialogs),
                             .apnDatabase = &composition->services->apnDatabase(),
                             .casterHost = &firstCasterHost});
    MeasurePages::registerRoutes(QUrl(QStringLiteral("qrc:/")));
    composition->measurePages.emplace(MeasurePages::Deps{
        .makeBloc = [] { return std::make_unique<PointMeasureBloc>(); },
        .speech = composition->services->tts().engine(),
        .toasts = []() -> veyrun::ToastService& { return veyrun::ToastService::instance(); },
        .modal = *composition->modal,
        .navigator = navigator,
        .root = QUrl(QStringLiteral("qrc:/")),
        .localeName = [&app] { return app.localeName(); }});
    context.setContextProperty(QStringLiteral("measurePages"), &*composition->measurePages);
    context.setContextProperty(QStringLiteral("kavoStatusWindow"),
                               &composition->module->statusWindow());
    CorsPages::registerRoutes(QUrl(QStringLiteral("qrc:/")));
    composition->corsPages.emplace(CorsPages::Deps{
        .receivers = composition->module->repository(),
        .configs = composition->services->configs(),
        .oldAccounts = composition->services->secureStore(),
        .toasts = []() -> veyrun::ToastService& { return veyrun::ToastService::instance(); },
        .modal = *composition->modal,
        .navigator = navigator,
        .root = QUrl(QStringLiteral("qrc:/"))});
    context.setContextProperty(QStringLiteral("corsPages"), &*composition->corsPages);
    ReceiverPages::registerRoutes(QUrl(QStringLiteral("qrc:/")));
    composition->receiverPages.emplace(ReceiverPages::Deps{
        .receivers = composition->module->repository(),
        .projects = []() -> ProjectRepository& { return ProjectRepository::instance(); },
        .configs = composition->services->configs(),
        .toasts = []() -> veyrun::ToastService& { return veyrun::ToastService::instance(); },
        .modal = *composition->modal,
        .navigator = navigator,
        .registry = []() -> veyrun::ControllerRegistry& {
          return veyrun::ControllerRegistry::instance();
        }});
    context.setContextProperty(QStringLiteral("receiverPages"), &*composition->receiverPages);
    CoordPages::registerTypes();
    CoordPages::registerRoutes(QUrl(QStringLiteral("qrc:/")));
    composition->coordPages.emplace(CoordPageDeps{
        .projects = []() -> ProjectRepository& { return ProjectRepository::instance(); },
        .toasts = []() -> veyrun::ToastService& { return veyrun::ToastService::instance(); },
        .modal = *composition->modal,
        .navigator = navigator,
        .preferences = []() -> const veyrun::Preferences& {
          return veyrun::Global::instance().prefs();
        },
        .root = QUrl(QStringLiteral("qrc:/")),
        .localeName = [&app] { return app.localeName(); },
        .camera = []() -> std::unique_ptr<CameraProvider> {
          return std::make_unique<QtCameraProvider>();
        },
        .capturePath =
            [] {
              return veyrun::AppFolders::current().temporary + QStringLiteral("/capture-") +
                     QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".jpg");
            }});
    context.setContextProperty(QStringLiteral("coordPages"), &*composition->coordPages);
  };
  hooks.initKavo = [composition](bool isTest) {
    if (!composition->module || !composition->navigator) {
      qCWarning(rtkConsole) << "module start before the shell was composed; not started";
      return;
    }
    composition->module->kavo().init(*composition->navigator,
                                     veyrun::F::kavoEditionOf(veyrun::F::appFlavor()), isTest);
  };
  hooks.endModules = [composition, before = std::move(hooks.endModules)] {
    composition->receiverPages.reset();
    composition->coordPages.reset();
    composition->corsPages.reset();
    composition->measurePages.reset();
    composition->module.reset();
    composition->coordSystemScreens.reset();
    composition->projectScreens.reset();
    composition->coordSystems.reset();
    composition->keychain.reset();
    composition->services.reset();
    composition->connectivity.reset();
    composition->dialogs.reset();
    composition->modalInstalled.reset();
    composition->modal.reset();
    if (before) before();
  };
}

}  // namespace kavo
