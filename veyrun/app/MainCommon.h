#pragma once

#include <functional>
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
  QCoro::Task<bool> initMain(QQmlApplicationEngine& engine, QUrl rootQml,
                             std::function<void()> startDevices = {});
  // Names the application object for the flavour set before it (the close confirmation, not
  // the last window, ends the process) and prepares the error file: right after the
  // application object is made, so that no error of the run goes unrecorded.
  static void prepareProcess();
  // Prepares error.txt beside the executable and installs the error handlers; the first
  // step of a run.
  static void prepareErrorFile(const QString& executableDir);
  // Starts the app-wide services, then `startDevices` (not awaited); false when a step that
  // must succeed failed.
  QCoro::Task<bool> initModules(std::function<void()> startDevices = {});

  [[nodiscard]] WindowCloseGuard& closeGuard() { return guard; }

 private:
  Global& global;
  StartupHooks hooks;
  WindowCloseGuard guard;
};

}  // namespace veyrun
