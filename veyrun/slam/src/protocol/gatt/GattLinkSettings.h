#pragma once

#include <chrono>

namespace veyrun {

// Time-outs of one BLE link; tests shorten them.
struct GattLinkSettings {
  std::chrono::milliseconds connectTimeout{30000};
  // Longest wait for the peer's answer to a discovery, read, write or notification switch.
  std::chrono::milliseconds operationTimeout{10000};
};

}  // namespace veyrun
