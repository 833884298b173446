#pragma once

#include <functional>
#include <optional>

#include "slam/controllers/RetryBackoff.h"
#include "slam/controllers/SlamClockSources.h"
#include "slam/service/SlamApiSettings.h"
#include "utils/location/LocationPosition.h"

namespace veyrun {

class DeviceInfoList;
class FirmwareTools;
class SlamHttp;
class SlamDialogs;
class SlamRpcPool;
class ToastLayer;
class WifiControl;

// What every scanner controller works with. The context and everything it points at must
// outlive the controllers built on it. A seam left null is a service that is not there:
// no link is obtained, no Wi-Fi is joined, no firmware is newer, no toast is shown.
struct SlamControlContext {
  SlamHttp& http;
  DeviceInfoList& deviceInfo;
  // The computer's last known position (LocationController::getLocalLastPosition).
  std::function<std::optional<LocationPosition>()> lastPosition;
  SlamApiSettings api = {};
  RetryBackoff backoff = RetryBackoff::standard();
  SlamRpcPool* rpcPool = nullptr;
  WifiControl* wifi = nullptr;
  FirmwareTools* firmware = nullptr;
  ToastLayer* toasts = nullptr;
  SlamDialogs* dialogs = nullptr;
  // Network time for the scanner's clock; null is none, and the local clock is used.
  NetworkTimeSource networkTime{};
  // The computer's time zone; null is the platform's.
  LocalTimeZoneSource localZone{};
  // The port of the scanners' JSON-RPC link.
  int rpcPort = 19700;
};

}  // namespace veyrun
