/*
 * Puts together the objects of one run of the app and ties them to its QML engine. The constructor
 * installs the global state, loads the plug-ins, makes the app controller through the registry and
 * gives the engine the objects its pages use. The caller then goes through compose(), openShell()
 * and start(), in that order, since the shell takes the desktop pages registered so far and
 * start() hands over the main QML page. The small guard structs undo their step in their
 * destructors, so the order of the members in the class decides the order of shutdown.
 */
#include "app/AppLifetime.h"

#include <QQmlContext>

#include "app/AppController.h"
#include "app/AppFolders.h"
#include "app/Global.h"
#include "channel/ChannelRegistry.h"
#include "route/ControllerRegistry.h"
#include "route/Routes.h"
#include "utils/Detached.h"

namespace veyrun {
namespace {

// The root element's controller, made and kept by the registry so that every later lookup
// of "AppController" finds this one.
AppController& registeredAppController(ControllerRegistry& registry, Global& global) {
  const QString name = QString::fromLatin1(AppController::registryName);
  // The factory keeps a reference to the global state, so that state must outlive the registry's
  // use of it.
  registry.registerFactory(name, [&global] { return std::make_unique<AppController>(global); });
  auto* made = qobject_cast<AppController*>(registry.findOrCreate(name));
  if (!made) qFatal("the app controller could not be made");
  return *made;
}

// Works on its own copy of the hooks and replaces any modulesStarted already in it. The stored
// lambda refers to the controller, which outlives the start-up object because registryClearing is
// declared before it and so is destroyed after it.
StartupHooks startHooks(StartupHooks hooks, AppController& app) {
  // The stored language is known only once the global state has started.
  hooks.modulesStarted = [&app] { app.startWith(QLocale::system()); };
  return hooks;
}

}  // namespace

AppLifetime::GlobalInstallation::GlobalInstallation(const StartupHooks& hooks) {
  // The global state holds the project store, which the storage layer gives.
  if (hooks.localStore) {
    Global::install(Global::makeProduction(hooks.localStore, hooks.loadSlamWifi, hooks.initGcpDb));
  }
}

AppLifetime::GlobalInstallation::~GlobalInstallation() {
  Global::install(nullptr);
}

AppLifetime::RegistryClearing::~RegistryClearing() {
  registry.clear();
}

AppLifetime::LayerAttachment::LayerAttachment(OvDialog& dialogs, DialogLayer& layer)
    : dialogs(dialogs) {
  dialogs.attachLayer(layer);
}

// layerAttached is declared after both the queue and the layer, so this runs while both still
// exist and the queue is not left pointing at a destroyed layer.
AppLifetime::LayerAttachment::~LayerAttachment() {
  dialogs.detachLayer();
}

// Members are built in the order the class declares them, whatever the order of this list. That is
// why location can use dialogs and locationPlatform, and why Global::instance() is first called
// after globalInstalled. Moving a declaration in the class can break this without an error.
AppLifetime::AppLifetime(StartupHooks hooks)
    : globalInstalled(hooks),
      hostChannels(ChannelRegistry::instance()),
      plugins(ChannelRegistry::instance(), AppFolders::current().executableDir),
      location(locationPlatform, Global::instance().prefs(),
               LocationController::queuedOn(dialogs, locationPlatform)),
      registryClearing{ControllerRegistry::instance()},
      appController(registeredAppController(ControllerRegistry::instance(), Global::instance())),
      controls(ControlFactory::Services{.pageHeaderGuard = pageHeaderGuard,
                                        .slamSettingGuard = slamSettingGuard,
                                        .navigator = navigator,
                                        .toasts = toasts,
                                        .opener = browserOpener}),
      startup(Global::instance(), startHooks(hooks, appController)) {
  plugins.loadAll(PluginHost::appPlugins());
  navigator.addObserver(&routeGuard);
  Routes::registerPage(QStringLiteral("/"),
                       {QUrl(QStringLiteral("qrc:/app/qml/HomeMenuPage.qml")), {}});
  // The control texts are refreshed after a catalogue load has finished, not at localeChanged,
  // when the old texts may still be in place.
  QObject::connect(&appController, &AppController::textsLoaded, &controlTexts,
                   &ControlTexts::refresh);
  // Each feature's QML module keeps its qmldir at its folder's path in the resources; Qt 6.4
  // does not look at the resource root by itself.
  engine.addImportPath(QStringLiteral("qrc:/"));
  // Done before start() hands over Main.qml, so its bindings find these objects when first
  // evaluated.
  provideAll(engine, navigator, appTheme, dialogLayer, toasts, uiDimens, appStyles, controlTexts,
             controls);
}

ShellParts AppLifetime::parts() {
  return ShellParts{.app = appController,
                    .navigator = navigator,
                    .context = *engine.rootContext(),
                    .timers = timers,
                    .closeGuard = startup.closeGuard()};
}

void AppLifetime::openShell(ShellHooks hooks) {
  shell.emplace(ShellDeps{.global = Global::instance(),
                          .navigator = navigator,
                          .app = appController,
                          .dialogs = dialogs,
                          .dialogLayer = dialogLayer,
                          .timers = timers,
                          .channels = ChannelRegistry::instance(),
                          .location = location,
                          .controllers = ControllerRegistry::instance(),
                          .pages = ShellController::registeredDesktopPages(),
                          .hooks = std::move(hooks)});
  ShellController::provide(engine, *shell);
}

void AppLifetime::start(std::function<void()> startDevices) {
  // The lambda captures nothing and gets everything as parameters: the lambda object is gone at
  // the end of this statement, while parameters live on in the coroutine's frame. The two
  // references point at members, so this object must outlive the sequence.
  detach([](AppStartup& start, QQmlApplicationEngine& qml,
            std::function<void()> devices) -> QCoro::Task<> {
    co_await start.initMain(qml, QUrl(QStringLiteral("qrc:/app/qml/Main.qml")), std::move(devices));
  }(startup, engine, std::move(startDevices)));
}

}  // namespace veyrun
