/*
 * Wires the module's services, screens and pages to the shell's navigator, QML context and timers.
 * Construction registers the routes, builds the services and then the page objects, handing each
 * its collaborators as references or as small functions that look up app-wide objects when called.
 * The constructor's body then provides the finished objects to the QML engine. Last, start()
 * initialises the module with the navigator and the edition of the build.
 */
#include "kavo/KavoStartup.h"

#include <memory>

#include <QQmlContext>
#include <QQmlEngine>
#include <QUuid>

#include "app/AppController.h"
#include "app/AppFolders.h"
#include "app/Global.h"
#include "flavors/Flavor.h"
#include "kavo/ui/KavoToast.h"
#include "kavo/ui/coord/photo/QtCameraProvider.h"
#include "kavo/ui/measure/PointMeasureBloc.h"
#include "route/ControllerRegistry.h"
#include "route/Navigator.h"
#include "utils/location/LocationController.h"
#include "widgets/overlay/ToastService.h"

namespace kavo {
namespace {

// Passed to the module as a function, so the presets are read when the module asks and not during
// construction. Only the first preset counts: with hosts A and B it gives A, and with no presets
// an empty string.
QString firstCasterHost() {
  const auto& presets = veyrun::Global::instance().rtkList();
  return presets.empty() ? QString() : presets.front().host;
}

QUrl resources() {
  return QUrl(QStringLiteral("qrc:/"));
}

// Handed to the screens by address, so the repository is looked up when a screen calls this, not
// while the members are being built.
ProjectRepository& projects() {
  return ProjectRepository::instance();
}

veyrun::ToastService& toasts() {
  return veyrun::ToastService::instance();
}

}  // namespace

// Runs before the other members are built, because `registered` is declared first in the class.
KavoStartup::Registrations::Registrations() {
  ProjectScreens::registerRoutes(resources());
  CoordSystemScreens::registerRoutes(resources());
  MeasurePages::registerRoutes(resources());
  CorsPages::registerRoutes(resources());
  ReceiverPages::registerRoutes(resources());
  CoordPages::registerRoutes(resources());
}

// Members are initialised in the order the header declares them, whatever the order here. Those
// without an entry, such as `modal`, `dialogs` and `coordSystems`, get their initialisers from the
// header. This is why `services` can already use `connectivity`, and the CORS and receiver pages
// can take module.repository(). Moving a declaration in the header could pass on a reference to an
// object not built yet.
KavoStartup::KavoStartup(veyrun::AppController& app, veyrun::Navigator& navigator,
                         QQmlContext& context, veyrun::TimerSource& timers)
    : navigator(navigator),
      services(KavoServices::production(connectivity)),
      projectScreens(
          ProjectScreens::Deps{.projects = &projects, .modal = modal, .navigator = navigator}),
      coordSystemScreens(CoordSystemScreens::Deps{
          .projects = &projects,
          .systems = coordSystems,
          .location = []() -> veyrun::LocationController& {
            return veyrun::LocationController::instance();
          },
          .modal = modal,
          .navigator = navigator,
          .toast = [](const QString& text) { showToast(text); },
          // The project screens outlive these: they are made before them.
          .selectProject =
              [screens = &projectScreens](std::function<void(const RtkProject&)> chosen) {
                // The captured pointer stays valid because this object can be neither copied nor
                // moved, so the member keeps its address.
                screens->selectProject(std::move(chosen));
              }}),
      module(timers, KavoModule::Settings{.seams = services.seams(dialogs),
                                          .apnDatabase = &services.apnDatabase(),
                                          .casterHost = &firstCasterHost}),
      measurePages(
          MeasurePages::Deps{.makeBloc = [] { return std::make_unique<PointMeasureBloc>(); },
                             .speech = services.tts().engine(),
                             .toasts = &toasts,
                             .modal = modal,
                             .navigator = navigator,
                             .root = resources(),
                             .localeName = [&app] { return app.localeName(); }}),
      corsPages(CorsPages::Deps{.receivers = module.repository(),
                                .configs = services.configs(),
                                .oldAccounts = services.secureStore(),
                                .toasts = &toasts,
                                .modal = modal,
                                .navigator = navigator,
                                .root = resources()}),
      receiverPages(ReceiverPages::Deps{.receivers = module.repository(),
                                        .projects = &projects,
                                        .configs = services.configs(),
                                        .toasts = &toasts,
                                        .modal = modal,
                                        .navigator = navigator,
                                        .registry = []() -> veyrun::ControllerRegistry& {
                                          return veyrun::ControllerRegistry::instance();
                                        }}),
      coordPages(CoordPageDeps{.projects = &projects,
                               .toasts = &toasts,
                               .modal = modal,
                               .navigator = navigator,
                               .preferences = []() -> const veyrun::Preferences& {
                                 return veyrun::Global::instance().prefs();
                               },
                               .root = resources(),
                               .localeName = [&app] { return app.localeName(); },
                               .camera = []() -> std::unique_ptr<CameraProvider> {
                                 // Each call makes a new provider, which the caller owns.
                                 return std::make_unique<QtCameraProvider>();
                               },
                               .capturePath =
                                   [] {
                                     // The new UUID in each name keeps one capture from
                                     // overwriting another. The name is "capture-", 36 characters
                                     // without braces, then ".jpg".
                                     return veyrun::AppFolders::current().temporary +
                                            QStringLiteral("/capture-") +
                                            QUuid::createUuid().toString(QUuid::WithoutBraces) +
                                            QStringLiteral(".jpg");
                                   }}) {
  // The context must already belong to an engine. All members are complete by now, so QML gets no
  // half-built object.
  QQmlEngine& engine = *context.engine();
  ModalLayer::provide(engine, modal);
  StatusFloatingWindow::provide(engine, module.statusWindow());
  ProjectScreens::provide(engine, projectScreens);
  CoordSystemScreens::provide(engine, coordSystemScreens);
  MeasurePages::provide(engine, measurePages);
  CorsPages::provide(engine, corsPages);
  ReceiverPages::provide(engine, receiverPages);
  CoordPages::provide(engine, coordPages);
}

void KavoStartup::start(bool isTest) {
  // The edition is derived from the app's flavor at this call, not at construction.
  module.kavo().init(navigator, veyrun::F::kavoEditionOf(veyrun::F::appFlavor()), isTest);
}

}  // namespace kavo
