#pragma once

#include <memory>

#include <QQmlApplicationEngine>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include "app/ErrorFile.h"
#include "app/Global.h"
#include "app/StartupHooks.h"
#include "app/WindowCloseGuard.h"
#include "flavors/Flavor.h"

namespace veyrun {

// The app's start-up sequence, in its fixed order.
class AppStartup {
 public:
  AppStartup(Global& global, StartupHooks hooks);

  // The start-up after the error handlers: the services, then the UI; true when the UI was
  // started.
  QCoro::Task<bool> initMain(QQmlApplicationEngine& engine, QUrl rootQml);
  // Prepares error.txt beside the executable and installs the error handlers; the first
  // step of a run.
  static void prepareErrorFile(const QString& executableDir);
  // Starts the app-wide services; false when a step that must succeed failed.
  QCoro::Task<bool> initModules();

  [[nodiscard]] WindowCloseGuard& closeGuard() { return guard; }

 private:
  Global& global;
  StartupHooks hooks;
  WindowCloseGuard guard;
};

// The whole process: sets the flavour, runs the start-up and the event loop.
// Returns the exit code.
int runApp(int argc, char* argv[], Flavor flavor, StartupHooks hooks = {});

}  // namespace veyrun
