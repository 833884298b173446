#pragma once

#include "channel/BinaryMessenger.h"

namespace veyrun {

// The receiver of the host's Wi-Fi availability reports. An operation may
// throw: a HostError is replied as itself, anything else as code "error".
class WifiStateCallback {
 public:
  virtual ~WifiStateCallback() = default;
  virtual void onAvailable() = 0;
  virtual void onLost() = 0;
  virtual void onUnavailable() = 0;

  // Installs one handler per operation that calls `implementation`; null
  // removes the three. The implementation must call setUp with null before
  // it goes away.
  static void setUp(BinaryMessenger& messenger, WifiStateCallback* implementation);
};

}  // namespace veyrun
