/*
 * Brings the process from launch to the main window: names and error file first, then the modules,
 * then the QML root. The names have to be set before Global::init(), which reads the application's
 * name and version. A failed firmware store or main window ends the start-up with false, while a
 * failed device database is only reported and the app goes on. An absent hook is skipped.
 */
#include "app/MainCommon.h"

#include <cstdio>

#include <QDir>
#include <QGuiApplication>
#include <QQmlContext>
#include <QQuickWindow>

#include "app/AppFolders.h"
#include "app/UncaughtErrors.h"
#include "utils/Detached.h"

namespace veyrun {

AppStartup::AppStartup(Global& global, StartupHooks hooks)
    : global(global), hooks(std::move(hooks)) {}

void AppStartup::prepareErrorFile(const QString& executableDir) {
  auto file = std::make_shared<const ErrorFile>(executableDir);
  std::printf("logDir:%s\n", qPrintable(QDir(file->folder()).absolutePath()));
  std::fflush(stdout);
  // The start line is not tried when the folder cannot be made. Start-up goes on in either case.
  if (!file->ensureFolder() || !file->appendLine(ErrorFile::startLine())) {
    std::fprintf(stderr, "cannot write %s; uncaught errors go to the console only\n",
                 qPrintable(file->path()));
  }
  UncaughtErrors::install(std::move(file));
}

void AppStartup::prepareProcess() {
  QCoreApplication::setOrganizationName(QStringLiteral("OrvelRobotics"));
  QCoreApplication::setApplicationName(QStringLiteral("veyrun"));
  QCoreApplication::setApplicationVersion(QStringLiteral(VEYRUN_VERSION));
  QGuiApplication::setApplicationDisplayName(F::title());
  // The close confirmation decides when the process ends, not the last window.
  QGuiApplication::setQuitOnLastWindowClosed(false);
  prepareErrorFile(AppFolders::current().executableDir);
}

QCoro::Task<bool> AppStartup::initModules(std::function<void()> startDevices) {
  // Runs before Global::init() queues the store opening and prepares the data files.
  if (hooks.removeLeftovers) hooks.removeLeftovers();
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
  if (startDevices) startDevices();
  // Discovery has only been started by now; true says nothing about devices found.
  co_return true;
}

QCoro::Task<bool> AppStartup::initMain(QQmlApplicationEngine& engine, QUrl rootQml,
                                       std::function<void()> startDevices) {
  // Awaited into a name: GCC 12 does not free a coroutine frame whose if-condition awaits.
  const bool started = co_await initModules(std::move(startDevices));
  if (!started) {
    std::fprintf(stderr, "start-up stopped; the reason is in %s\n",
                 qPrintable(ErrorFile(AppFolders::current().executableDir).path()));
    co_return false;
  }
  // Reached only when initModules() succeeded, and before any QML is loaded.
  if (hooks.modulesStarted) hooks.modulesStarted();
  WindowCloseGuard::provide(engine, guard);
  engine.load(rootQml);
  const auto roots = engine.rootObjects();
  // Null both when the QML failed to load, which leaves no root object, and when the first root is
  // not a QQuickWindow.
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

}  // namespace veyrun
