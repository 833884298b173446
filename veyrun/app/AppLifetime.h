#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include <QQmlApplicationEngine>

#include "app/AppTheme.h"
#include "app/MainCommon.h"
#include "app/PluginHost.h"
#include "app/ShellController.h"
#include "app/StartupHooks.h"
#include "channel/HostChannels.h"
#include "route/Navigator.h"
#include "route/RouteGuard.h"
#include "utils/AppInstance.h"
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

class AppController;
class ControllerRegistry;
class TimerSource;
class WindowCloseGuard;

// What the entry's composition is made on: the run's objects it registers its pages, routes
// and QML context objects with, all living until the composition has gone.
struct ShellParts {
  AppController& app;
  Navigator& navigator;
  QQmlContext& context;
  TimerSource& timers;
  WindowCloseGuard& closeGuard;
};

// The entry's composition as the run owns it.
class AppComposition {
 public:
  AppComposition() = default;
  virtual ~AppComposition() = default;
  AppComposition(const AppComposition&) = delete;
  AppComposition& operator=(const AppComposition&) = delete;
};

// Everything that lives for one run of the app, each owned here once. The members are made
// in the order they depend on each other and go in reverse while the application object
// still lives; the QML engine is made last, so it goes first and no binding outlives what it
// reads. Build it after the error handlers are installed. UI thread only.
class AppLifetime {
 public:
  explicit AppLifetime(StartupHooks hooks);
  AppLifetime(const AppLifetime&) = delete;
  AppLifetime& operator=(const AppLifetime&) = delete;

  [[nodiscard]] ShellParts parts();
  // Makes the entry's composition on parts() and keeps it: it goes after the QML engine and
  // before the objects above it. Once, before start().
  template <class Composition, class... Args>
  Composition& compose(Args&&... args) {
    auto made = std::make_unique<Composition>(parts(), std::forward<Args>(args)...);
    Composition& composed = *made;
    composition = std::move(made);
    return composed;
  }
  // Makes the shell over the desktop pages registered by then; once, after compose().
  void openShell(ShellHooks hooks);
  // Starts the start-up sequence on the event loop; it is not waited for. `startDevices` runs
  // once the stores are open (not when a store that must open failed).
  void start(std::function<void()> startDevices = {});

 private:
  // The global state for the run: installed first, removed last.
  struct GlobalInstallation {
    explicit GlobalInstallation(const StartupHooks& hooks);
    ~GlobalInstallation();
    GlobalInstallation(const GlobalInstallation&) = delete;
    GlobalInstallation& operator=(const GlobalInstallation&) = delete;
  };
  // Empties the app's controller registry (newest first) when it goes.
  struct RegistryClearing {
    ControllerRegistry& registry;
    ~RegistryClearing();
  };
  // The dialog queue shows on the window's layer while this lives.
  struct LayerAttachment {
    LayerAttachment(OvDialog& dialogs, DialogLayer& layer);
    ~LayerAttachment();
    LayerAttachment(const LayerAttachment&) = delete;
    LayerAttachment& operator=(const LayerAttachment&) = delete;
    OvDialog& dialogs;
  };

  GlobalInstallation globalInstalled;
  // The host's channels and the plug-ins are in place before anything can call them.
  HostChannels hostChannels;
  PluginHost plugins;

  QtTimerSource timers;
  OvDialog dialogs{timers};
  AppInstance<OvDialog>::Scope dialogsInstalled{dialogs};
  ToastService toasts{timers};
  AppInstance<ToastService>::Scope toastsInstalled{toasts};
  BackGuard pageHeaderGuard{timers};
  BackGuard slamSettingGuard{timers};
  // The one location service; the scanner controllers read its last position too.
  QtLocationPlatform locationPlatform;
  LocationController location;
  AppInstance<LocationController>::Scope locationInstalled{location};

  // Controllers made through the registry go before the objects below, which they may hold.
  RegistryClearing registryClearing;
  AppController& appController;
  RouteGuard routeGuard;
  Navigator navigator;
  AppTheme appTheme{appController};
  UiDimens uiDimens;
  AppStyles appStyles{uiDimens};
  ControlTexts controlTexts;
  DesktopUrlOpener browserOpener;
  ControlFactory controls;
  QmlDialogLayer dialogLayer;
  LayerAttachment layerAttached{dialogs, dialogLayer};
  AppStartup startup;
  // Made by openShell(), once the composition has registered its desktop pages.
  std::optional<ShellController> shell;
  std::unique_ptr<AppComposition> composition;
  QQmlApplicationEngine engine;
};

}  // namespace veyrun
