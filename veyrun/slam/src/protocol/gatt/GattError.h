#pragma once

#include "utils/Result.h"

namespace veyrun {

// Why a GATT operation failed.
enum class GattErrorCode {
  timedOut,       // the peer did not answer within the link's time-out
  noAdapter,      // no usable Bluetooth adapter on this computer
  connectFailed,  // the platform reported an error while connecting
  notConnected,   // the operation needs a connection that is not (or no longer) up
  disconnected,   // the link went down, or was taken down, while the operation ran
  notFound,       // no such service or characteristic on the peer
  refused,        // the platform or the peer declined the request
  readFailed,
  writeFailed,
  discoveryFailed,
};

using GattError = Error<GattErrorCode>;

template <class T>
using GattResult = Result<T, GattErrorCode>;

}  // namespace veyrun
