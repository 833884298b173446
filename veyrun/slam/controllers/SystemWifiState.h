#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QMetaObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include "slam/controllers/WifiStateService.h"
#include "utils/BaseEvent.h"

namespace veyrun {

class WifiControl;

// The platform's view of the network: reachability from Qt's network information backend, the
// Wi-Fi name from the Wi-Fi layer, and one network-change event posted for each connectivity
// notice of that layer. Without a backend the computer counts as offline; without a Wi-Fi
// layer there is no Wi-Fi name and nothing is posted. UI thread only; `wifi` must outlive this
// object.
class SystemWifiState final : public WifiStateService {
 public:
  // Posts an event on the app's event bus.
  using PostEvent = std::function<void(std::shared_ptr<const BaseEvent>)>;

  explicit SystemWifiState(WifiControl* wifi, PostEvent post = {});
  ~SystemWifiState() override;
  SystemWifiState(const SystemWifiState&) = delete;
  SystemWifiState& operator=(const SystemWifiState&) = delete;

  [[nodiscard]] QCoro::Task<bool> isOnline() override;
  [[nodiscard]] QCoro::Task<std::optional<QString>> getWifiName() override;

 private:
  WifiControl* wifi;
  QMetaObject::Connection following;
};

}  // namespace veyrun
