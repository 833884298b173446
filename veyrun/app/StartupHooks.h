#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QString>

#include <qcoro/qcorotask.h>
#include <tl/expected.hpp>

#include "app/LocalStoreProvider.h"

class QQmlContext;

namespace veyrun {

class AppController;
class Navigator;
class WindowCloseGuard;

// A start-up step of a later part of the app; an error text on failure.
using StartupStep = std::function<QCoro::Task<tl::expected<void, QString>>()>;

// What the entry composes into the start-up; empty hooks are skipped.
struct StartupHooks {
  // Removes what killed runs left beside their results; first, before anything opens them.
  std::function<void()> removeLeftovers{};
  StartupStep initDeviceDb;                          // failure printed and ignored
  StartupStep initFirmwareStore;                     // failure stops the start-up
  std::function<void()> startDeviceManager{};        // started, never awaited
  std::function<void()> modulesStarted{};            // after the services, before the UI
  std::shared_ptr<LocalStoreProvider> localStore{};  // the project store of the global state
  std::function<void()> loadSlamWifi{};              // stored scanner Wi-Fi prefixes
  // Opens the reference-system database at the path start-up copied it to.
  std::function<QCoro::Task<>(QString)> initGcpDb{};
  // Later parts register their desktop pages, app-wide controllers and QML
  // context objects here, before the shell is made. The navigator is the app's one.
  std::function<void(AppController&, Navigator&, QQmlContext&)> composeShell{};
  // The connection controller's internet flag for the shell's offline tip; none while unknown.
  std::function<std::optional<bool>()> isInternetConnected{};
  // Starts the RTK module once after consent; `isTest` is true in DEV. Handed to the shell.
  std::function<void(bool isTest)> initKavo{};
  // Joins what ends the app from outside (termination signals) to the main window's exit.
  std::function<void(WindowCloseGuard&)> composeExit{};
  // Ends the later parts' process-wide objects: after the QML engine, before the shell objects.
  std::function<void()> endModules{};
};

}  // namespace veyrun
