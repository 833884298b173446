#pragma once

#include <optional>

#include "kavo/rtk/core/GpsState.h"
#include "kavo/rtk/core/connection/Connection.h"
#include "kavo/rtk/core/model/OrvelRecords.h"

namespace kavo {

// Tells an announcer whether a value changed since it last asked; the first answer of each
// check is true.
class RtkStatusHelper {
 public:
  bool connectStateChanged(ConnectState state);
  bool gpsStateChanged(std::optional<GpsState> quality);
  // The static-base flag: the record's mode is 2.
  bool isStaticBaseChanged(const ErrorInfo& info);

 private:
  std::optional<ConnectState> lastConnectState;
  std::optional<std::optional<GpsState>> lastQuality;
  std::optional<bool> lastStaticBase;
};

}  // namespace kavo
