#pragma once

#include <chrono>

namespace veyrun {

// Time-outs of a TCP data connection; tests shorten them.
struct TcpConnectionSettings {
  std::chrono::milliseconds connectTimeout{3000};
  // Pause between the end of one attempt or connection and the next attempt.
  std::chrono::milliseconds reconnectDelay{3000};
};

}  // namespace veyrun
