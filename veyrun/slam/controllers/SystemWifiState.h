#pragma once

#include <optional>

#include <QString>

#include <qcoro/qcorotask.h>

#include "slam/controllers/WifiStateService.h"

namespace veyrun {

class WifiControl;

// The platform's view of the network: reachability from Qt's network information backend, the
// Wi-Fi name from the Wi-Fi layer. Without a backend the computer counts as offline; without a
// Wi-Fi layer there is no Wi-Fi name. UI thread only; `wifi` must outlive this object.
class SystemWifiState final : public WifiStateService {
 public:
  explicit SystemWifiState(WifiControl* wifi);

  [[nodiscard]] QCoro::Task<bool> isOnline() override;
  [[nodiscard]] QCoro::Task<std::optional<QString>> getWifiName() override;

 private:
  WifiControl* wifi;
};

}  // namespace veyrun
