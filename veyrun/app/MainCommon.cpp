#include "app/MainCommon.h"

#include <cstdio>

#include <QDir>
#include <QQmlContext>
#include <QQuickWindow>
#include <QScopeGuard>

#include "app/AppController.h"
#include "app/AppFolders.h"
#include "app/AppTheme.h"
#include "app/PluginHost.h"
#include "app/ShellController.h"
#include "app/UncaughtErrors.h"
#include "app/VeyrunApplication.h"
#include "channel/ChannelRegistry.h"
#include "channel/HostChannels.h"
#include "route/ControllerRegistry.h"
#include "route/Navigator.h"
#include "route/RouteGuard.h"
#include "route/Routes.h"
#include "utils/Detached.h"
#include "utils/location/LocationController.h"
#include "widgets/AppStyles.h"
#include "widgets/BackGuard.h"
#include "widgets/ControlFactory.h"
#include "widgets/ControlTexts.h"
#include "widgets/DesktopUrlOpener.h"
#include "widgets/UiDimens.h"
#include "widgets/dialog/OvDialog.h"
#include "widgets/dialog/QmlDialogLayer.h"
#include "widgets/dialog/QtTimerSource.h"
#include "widgets/overlay/ToastService.h"

namespace veyrun {

AppStartup::AppStartup(Global& global, StartupHooks hooks)
    : global(global), hooks(std::move(hooks)) {}

void AppStartup::prepareErrorFile(const QString& executableDir) {
  auto file = std::make_shared<const ErrorFile>(executableDir);
  std::printf("logDir:%s\n", qPrintable(QDir(file->folder()).absolutePath()));
  std::fflush(stdout);
  if (!file->ensureFolder() || !file->appendLine(ErrorFile::startLine())) {
    std::fprintf(stderr, "cannot write %s; uncaught errors go to the console only\n",
                 qPrintable(file->path()));
  }
  UncaughtErrors::install(std::move(file));
}

QCoro::Task<bool> AppStartup::initModules() {
  co_await global.init();
  if (hooks.initDeviceDb) {
    if (const auto opened = co_await hooks.initDeviceDb(); !opened) {
      std::fprintf(stderr, "device database: %s\n", qPrintable(opened.error()));
    }
  }
  if (hooks.initFirmwareStore) {
    if (const auto loaded = co_await hooks.initFirmwareStore(); !loaded) {
      reportAsyncError(QStringLiteral("firmware store: ") + loaded.error(), currentStackTrace());
      co_return false;
    }
  }
  // Discovery runs in the background: a slow network never delays the first screen.
  if (hooks.startDeviceManager) hooks.startDeviceManager();
  co_return true;
}

QCoro::Task<bool> AppStartup::initMain(QQmlApplicationEngine& engine, QUrl rootQml) {
  prepareErrorFile(AppFolders::current().executableDir);
  if (!co_await initModules()) {
    std::fprintf(stderr, "start-up stopped; the reason is in %s\n",
                 qPrintable(ErrorFile(AppFolders::current().executableDir).path()));
    co_return false;
  }
  if (hooks.modulesStarted) hooks.modulesStarted();
  engine.rootContext()->setContextProperty(QStringLiteral("closeGuard"), &guard);
  engine.load(rootQml);
  const auto roots = engine.rootObjects();
  auto* window = roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(roots.first());
  if (!window) {
    reportAsyncError(
        QStringLiteral("the main window could not be created from ") + rootQml.toString(),
        currentStackTrace());
    co_return false;
  }
  // Close protection is on before the window can receive its first close request.
  guard.attach(window);
  guard.showWhenReady();
  co_return true;
}

int runApp(int argc, char* argv[], Flavor flavor, StartupHooks hooks) {
  F::setAppFlavor(flavor);
  VeyrunApplication app(argc, argv);
  QCoreApplication::setOrganizationName(QStringLiteral("OrvelRobotics"));
  QCoreApplication::setApplicationName(QStringLiteral("veyrun"));
  QCoreApplication::setApplicationVersion(QStringLiteral(VEYRUN_VERSION));
  QGuiApplication::setApplicationDisplayName(F::title());
  // The close confirmation decides when the process ends, not the last window.
  QGuiApplication::setQuitOnLastWindowClosed(false);
  // The global state holds the project store, which the storage layer gives.
  if (hooks.localStore) {
    Global::install(Global::makeProduction(hooks.localStore, hooks.loadSlamWifi));
  }

  QQmlApplicationEngine engine;
  // The host's channels and the plug-ins are in place before anything can call them.
  HostChannels hostChannels(ChannelRegistry::instance());
  PluginHost plugins(ChannelRegistry::instance(), AppFolders::current().executableDir);
  plugins.loadAll(PluginHost::appPlugins());

  // The shell: its objects live as long as the event loop, which QML binds to.
  Navigator navigator;
  RouteGuard routeGuard;
  navigator.addObserver(&routeGuard);
  Routes::registerPage(QStringLiteral("/"),
                       {QUrl(QStringLiteral("qrc:/app/qml/HomeMenuPage.qml")), {}});
  AppController appController(Global::instance());
  AppTheme appTheme(appController);
  // Registered controllers go before the objects above, which they may hold on to.
  const auto clearControllers = qScopeGuard([] { ControllerRegistry::instance().clear(); });
  UiDimens uiDimens;
  AppStyles appStyles(uiDimens);
  ControlTexts controlTexts;
  QObject::connect(&appController, &AppController::textsLoaded, &controlTexts,
                   &ControlTexts::refresh);
  DesktopUrlOpener browserOpener;
  ControlFactory controls(
      ControlFactory::Services{.pageHeaderGuard = BackGuard::pageHeader(),
                               .slamSettingGuard = BackGuard::slamSettingHeader(),
                               .navigator = navigator,
                               .toasts = ToastService::instance(),
                               .opener = browserOpener});
  if (hooks.composeShell) hooks.composeShell(appController, *engine.rootContext());
  // The stored language is known only once the global state has started.
  hooks.modulesStarted = [&appController] { appController.startWith(QLocale::system()); };
  const ShellHooks shellHooks{.isInternetConnected = hooks.isInternetConnected};
  AppStartup startup(Global::instance(), std::move(hooks));
  QtTimerSource shellTimers;
  // The one location service; the scanner controllers read its last position too.
  LocationController& location = LocationController::instance();
  QmlDialogLayer dialogLayer;
  OvDialog::instance().attachLayer(dialogLayer);
  const auto detachDialogLayer = qScopeGuard([] { OvDialog::instance().detachLayer(); });
  ShellController shell(ShellDeps{.global = Global::instance(),
                                  .navigator = navigator,
                                  .app = appController,
                                  .dialogs = OvDialog::instance(),
                                  .dialogLayer = dialogLayer,
                                  .timers = shellTimers,
                                  .channels = ChannelRegistry::instance(),
                                  .location = location,
                                  .controllers = ControllerRegistry::instance(),
                                  .pages = ShellController::registeredDesktopPages(),
                                  .hooks = shellHooks});
  QQmlContext& context = *engine.rootContext();
  context.setContextProperty(QStringLiteral("navigator"), &navigator);
  context.setContextProperty(QStringLiteral("shell"), &shell);
  context.setContextProperty(QStringLiteral("appTheme"), &appTheme);
  context.setContextProperty(QStringLiteral("dialogLayer"), &dialogLayer);
  context.setContextProperty(QStringLiteral("toastService"), &ToastService::instance());
  context.setContextProperty(QStringLiteral("uiDimens"), &uiDimens);
  context.setContextProperty(QStringLiteral("appStyles"), &appStyles);
  context.setContextProperty(QStringLiteral("controlTexts"), &controlTexts);
  context.setContextProperty(QStringLiteral("controls"), &controls);

  detach([](AppStartup& start, QQmlApplicationEngine& qml) -> QCoro::Task<> {
    co_await start.initMain(qml, QUrl(QStringLiteral("qrc:/app/Main.qml")));
  }(startup, engine));
  return app.exec();
}

}  // namespace veyrun
