#pragma once

#include <chrono>

#include <QtGlobal>

namespace veyrun {

// Time-outs of a scanner's JSON-RPC link; tests shorten them.
struct SlamRpcSettings {
  std::chrono::milliseconds connectTimeout{3000};
  // Pause before a failed connect is tried again (with `autoReconnect`).
  std::chrono::milliseconds retryDelay{3000};
  // A notification is a few kilobytes; a message or frame beyond these closes the link before
  // it is held whole.
  qint64 maxMessageBytes = 16 << 20;
  qint64 maxFrameBytes = 16 << 20;
};

}  // namespace veyrun
