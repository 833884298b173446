#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>

#include "app/config/Config.h"
#include "app/global/ByteQueue.h"

namespace streamhop {

// State of the scanner link as web mode reports it.
enum class LinkStatus : int { NotConnected = 0, Connecting = 1, Connected = 2, Reconnecting = 3 };

// The relay's program-wide state, made once by the entry and shared by every thread.
class GlobalContext {
 public:
  static constexpr std::size_t queueCapacity = 102400;

  [[nodiscard]] Config config() const;
  void setConfig(Config next);

  std::atomic<LinkStatus> ConnectStatus{LinkStatus::NotConnected};
  ByteQueue VideoStreamChan{queueCapacity};     // video blocks for the video forwarder
  ByteQueue ProtocolStreamChan{queueCapacity};  // data-channel messages toward the app

 private:
  mutable std::mutex configMutex;  // web mode's commands replace the settings while links read them
  Config current;
};

}  // namespace streamhop
