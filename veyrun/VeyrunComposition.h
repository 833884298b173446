#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QObject>

#include "api/AirportCloudClient.h"
#include "app/AppLifetime.h"
#include "app/EndSignals.h"
#include "app/ShellController.h"
#include "generated/ravlo/CloudEnginManager.h"
#include "kavo/KavoStartup.h"
#include "kavo/rtk/device/KavoReceiverFeed.h"
#include "slam/controllers/SlamControlStartup.h"
#include "slam/firmware/FirmwareUpdateDialog.h"
#include "slam/helper/PushClient.h"
#include "slam/helper/SlamDataHelper.h"
#include "slam/src/rtk/RtkManager.h"
#include "ui/home/HostResolver.h"
#include "utils/KeepAwake.h"
#include "utils/ScreenSaverKeepAwake.h"

namespace veyrun {

class NetworkManagerWifi;
class SlamDeviceManager;
class WorkScreens;

// The app's one viewer facade, shared by the desktop home, the settings and the work page. The
// library is loaded on first use, once the global state holds its preferences.
class AppViewer {
 public:
  CloudEnginManager& engine();

 private:
  std::optional<CloudEnginManager> made;
};

// The scanners' side of the run as the start-up starts it once the stores are open: discovery,
// the platform's Wi-Fi, the app's one source of network facts and the scanner layer over
// them, which removes its installed objects when it goes, newest first. The live-data
// publisher follows the layer's current scanner.
class DeviceLayer {
 public:
  struct Links {
    CloudHttpClient& cloud;
    CloudHttpClient& quietCloud;
    HostResolver& resolver;
    TimerSource& timers;
    RtkManager& rtk;
    Navigator& navigator;
    PushClient& push;
    KeepAwake& keepAwake;
    FirmwareDialogLayer& firmwareDialogs;
  };
  explicit DeviceLayer(Links links);
  DeviceLayer(const DeviceLayer&) = delete;
  DeviceLayer& operator=(const DeviceLayer&) = delete;

  // The current scanner as the live-data publisher reads it.
  [[nodiscard]] std::optional<PushDevice> currentScanner() const;

 private:
  // The network facts are installed for the scanner layer made over them.
  struct NetworkInstallation {
    NetworkInstallation(NetworkManagerWifi& wifi, Links links);
    ~NetworkInstallation();
    NetworkInstallation(const NetworkInstallation&) = delete;
    NetworkInstallation& operator=(const NetworkInstallation&) = delete;
  };

  SlamDeviceManager& devices;
  // Owned by the application object: its bus connection and watchers must go before Qt does.
  NetworkManagerWifi& wifi;
  NetworkInstallation networkInstalled;
  SlamControlStartup scanners;
};

// The app's composition on the run's shell: the device cloud's clients, the viewer facade, the
// RTK module, every page the shell's menu and routes open, the end on termination signals and,
// once started, the device layer. The members are made in the order they depend on each other
// and go in reverse, after the QML engine. UI thread only.
class VeyrunComposition final : public AppComposition {
 public:
  explicit VeyrunComposition(ShellParts parts);

  // The shell's seams: the module's start after consent and the connection's internet flag.
  [[nodiscard]] ShellHooks shellHooks();
  // The start-up's last step, once the stores are open; once.
  void startDevices();

 private:
  ShellParts shell;
  // The display stays awake while a job or a firmware transfer runs.
  ScreenSaverKeepAwake screenSaver;
  KeepAwake keepAwake{screenSaver};
  // Where the window shows the one open firmware update dialog.
  FirmwareDialogLayer firmwareDialogs;
  // The scanner datagram link of the work screens, the scanner layer and the RTK data page.
  RtkManager rtk;
  // Republishes the current scanner's live data once the device layer has started.
  PushClient push;
  // The device cloud; the quiet one shows no refusal to the user (the release lookups).
  api::AirportCloudClient airportCloud;
  api::AirportCloudClient quietAirportCloud;
  // The live data of the scanners, told which of them are known.
  SlamDataHelper hub;
  AppViewer viewer;
  std::function<CloudEnginManager&()> appViewer;
  kavo::KavoStartup kavo;
  // The odometry warning hears the RTK module's receiver.
  kavo::KavoReceiverFeed receiverFeed;
  // The device home opens the work screens' capture; they are made before it.
  WorkScreens& workScreens;
  // SIGTERM, SIGINT and SIGHUP end the app as the exit question's "Confirm" does, unasked.
  EndSignals endSignals;
  QtHostResolver resolver;
  std::optional<DeviceLayer> devices;
};

}  // namespace veyrun
