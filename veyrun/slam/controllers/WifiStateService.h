#pragma once

#include <optional>

#include <QString>

#include <qcoro/qcorotask.h>

namespace veyrun {

// The computer's network as the connection controller reads it. UI thread only.
class WifiStateService {
 public:
  virtual ~WifiStateService() = default;
  // True when the internet answers. An implementation may take long or never answer: callers
  // bound the wait.
  [[nodiscard]] virtual QCoro::Task<bool> isOnline() = 0;
  // The current Wi-Fi name without double quotes; none when there is none or it cannot be read.
  [[nodiscard]] virtual QCoro::Task<std::optional<QString>> getWifiName() = 0;

 protected:
  WifiStateService() = default;
  WifiStateService(const WifiStateService&) = default;
  WifiStateService& operator=(const WifiStateService&) = default;
};

}  // namespace veyrun
