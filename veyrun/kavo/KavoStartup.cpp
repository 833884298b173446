#include "kavo/KavoStartup.h"

#include <memory>
#include <optional>

#include <QPointer>
#include <QQmlContext>

#include "app/AppController.h"
#include "app/Global.h"
#include "flavors/Flavor.h"
#include "kavo/KavoModule.h"
#include "kavo/KavoServices.h"
#include "kavo/rtk/core/RtkConsole.h"
#include "kavo/ui/KavoKit.h"
#include "kavo/ui/common/ModalLayer.h"
#include "kavo/ui/measure/MeasurePages.h"
#include "kavo/ui/measure/PointMeasureBloc.h"
#include "utils/AppInstance.h"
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
  // Makes the point measurement page's controller.
  std::optional<MeasurePages> measurePages;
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
    context.setContextProperty(QStringLiteral("kavoModal"), &*composition->modal);
    composition->connectivity.emplace();
    composition->services.emplace(KavoServices::production(*composition->connectivity));
    composition->module.emplace(
        KavoModule::Settings{.seams = composition->services->seams(),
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
    composition->measurePages.reset();
    composition->module.reset();
    composition->services.reset();
    composition->connectivity.reset();
    composition->modalInstalled.reset();
    composition->modal.reset();
    if (before) before();
  };
}

}  // namespace kavo
