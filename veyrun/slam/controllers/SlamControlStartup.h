#pragma once

namespace veyrun {

class CloudHttpClient;
class Navigator;
class RepositoryWifi;
class SlamDeviceManager;
class SlamRepository;
class WifiControl;
class WifiStateService;

// The computer's network as the connection controller and the repository read it.
struct SlamNetworkViews {
  WifiStateService& state;
  RepositoryWifi& repository;
};

// What the scanner control layer adds to the app's start-up: the known-device store over the
// in-memory device table, the network view and connection controller over the platform's
// Wi-Fi layer, and the scanner repository on top of them. Runs once, after the device table
// and the device manager have started; UI thread only. `wifi` and `cloud` (the client on the
// device cloud, which the known-device store uploads through) live for the rest of the run.
class SlamControlStartup {
 public:
  // The preference that holds the device-info upload token; its default is the service's.
  static constexpr const char* uploadTokenKey = "DeviceInfo.uploadToken";

  // quietCloud: the same device cloud, its refusals not shown to the user (the release lookups).
  static SlamRepository& start(SlamDeviceManager& devices, WifiControl& wifi,
                               CloudHttpClient& cloud, CloudHttpClient& quietCloud);
  // The same over the given network views (the app's one Wi-Fi state helper), which live for
  // the rest of the run; the form above makes plain ones over `wifi`.
  static SlamRepository& start(SlamDeviceManager& devices, WifiControl& wifi,
                               SlamNetworkViews network, CloudHttpClient& cloud,
                               CloudHttpClient& quietCloud);
  // The checks after opening a scanner lead to its settings on the app's navigator; until
  // this is called they open nothing.
  static void composeShell(Navigator& navigator);
};

}  // namespace veyrun
