#pragma once

#include <chrono>

namespace veyrun {

// Time-outs of a scanner's JSON-RPC link; tests shorten them.
struct SlamRpcSettings {
  std::chrono::milliseconds connectTimeout{3000};
  // Pause before a failed connect is tried again (with `autoReconnect`).
  std::chrono::milliseconds retryDelay{3000};
};

}  // namespace veyrun
