#pragma once

#include <optional>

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

// The shell's seams as the entry's hooks fill them.
[[nodiscard]] ShellHooks shellHooksOf(const StartupHooks& hooks);

// Everything that lives for one run of the app, each owned here once. The members are made
// in the order they depend on each other and go in reverse while the application object
// still lives; the QML engine is made last, so it goes first and no binding outlives what it
// reads. Build it after the error handlers are installed. UI thread only.
class AppLifetime {
 public:
  explicit AppLifetime(StartupHooks hooks);
  AppLifetime(const AppLifetime&) = delete;
  AppLifetime& operator=(const AppLifetime&) = delete;

  // Starts the start-up sequence on the event loop; it is not waited for.
  void start();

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
  // Made once the later parts have registered their desktop pages, which needs the engine.
  std::optional<ShellController> shell;
  // Calls endModules when it goes: after the engine, before the shell.
  struct ModulesEnding {
    std::function<void()> end;
    ~ModulesEnding() {
      if (end) end();
    }
  };
  ModulesEnding modulesEnding;
  QQmlApplicationEngine engine;
};

}  // namespace veyrun
