#pragma once

#include <optional>

#include "common/database/DatabaseDeviceTable.h"
#include "slam/controllers/DeviceInfoList.h"
#include "slam/controllers/DeviceInfoUploader.h"
#include "slam/controllers/ServiceToastLayer.h"
#include "slam/controllers/SlamControlContext.h"
#include "slam/controllers/SlamDialogs.h"
#include "slam/controllers/SystemRepositoryClock.h"
#include "slam/controllers/SystemRepositoryWifi.h"
#include "slam/controllers/SystemWifiState.h"
#include "slam/src/rtk/RtkLinkSwitch.h"

namespace veyrun {

class CloudHttpClient;
class FirmwareDialogLayer;
class KeepAwake;
class Navigator;
class RepositoryWifi;
class RtkManager;
class SlamDeviceManager;
class SlamRepository;
class TimerSource;
class WifiControl;
class WifiStateService;

// The computer's network as the connection controller and the repository read it.
struct SlamNetworkViews {
  WifiStateService& state;
  RepositoryWifi& repository;
};

// The scanner control layer of the app's run: the known-device store over the in-memory device
// table, the network view and connection controller over the platform's Wi-Fi layer, the
// scanner repository on top of them and the firmware repository beside it. Made once the device
// table and the device manager have started; it owns what those installed objects use and
// removes them, newest first, when it goes. UI thread only.
class SlamControlStartup {
 public:
  // The preference that holds the device-info upload token; its default is the service's.
  static constexpr const char* uploadTokenKey = "DeviceInfo.uploadToken";

  // What the layer runs on; all of it outlives the layer. `cloud` is the device cloud the
  // known-device store uploads through, `quietCloud` the same without showing its refusals
  // (the release lookups). The checks after opening a scanner lead to its settings, and the
  // firmware prompts open their routes, on `navigator`; the firmware downloads keep the display
  // awake through `keepAwake` and show their dialog on `firmwareDialogs`.
  struct Links {
    SlamDeviceManager& devices;
    WifiControl& wifi;
    CloudHttpClient& cloud;
    CloudHttpClient& quietCloud;
    TimerSource& timers;
    RtkManager& rtk;
    Navigator& navigator;
    KeepAwake& keepAwake;
    FirmwareDialogLayer& firmwareDialogs;
  };

  // Over plain network views of `links.wifi`.
  explicit SlamControlStartup(Links links);
  // Over the given network views (the app's one Wi-Fi state helper), which outlive the layer.
  SlamControlStartup(Links links, SlamNetworkViews network);
  ~SlamControlStartup();
  SlamControlStartup(const SlamControlStartup&) = delete;
  SlamControlStartup& operator=(const SlamControlStartup&) = delete;

  [[nodiscard]] SlamRepository& repository();

 private:
  // The plain views, made only by the first constructor.
  struct PlainViews {
    explicit PlainViews(WifiControl& wifi);
    SystemWifiState state;
    SystemRepositoryWifi repository;
  };

  SlamControlStartup(Links links, std::optional<SlamNetworkViews> network);
  void start(Links links, SlamNetworkViews network);

  std::optional<PlainViews> plainViews;
  // The datagram link follows every scanner that becomes current.
  RtkLinkSwitch rtkLink;
  DeviceInfoList deviceInfo;
  ServiceToastLayer toasts;
  OvDialogSlamDialogs dialogs;
  SlamControlContext control;
  DatabaseDeviceTable table;
  DeviceInfoUploader uploader;
  SystemRepositoryClock clock;
};

}  // namespace veyrun
