#pragma once

namespace veyrun {

class SlamDeviceManager;
class SlamRepository;

// What the scanner control layer adds to the app's start-up: the known-device store over the
// in-memory device table, and the scanner repository on top of it. Runs once, after the device
// table and the device manager have started; UI thread only.
class SlamControlStartup {
 public:
  // The preference that holds the device-info upload token; its default is the service's.
  static constexpr const char* uploadTokenKey = "DeviceInfo.uploadToken";

  static SlamRepository& start(SlamDeviceManager& devices);
};

}  // namespace veyrun
