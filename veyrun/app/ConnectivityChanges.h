#pragma once

#include <functional>
#include <memory>

#include "utils/Observable.h"

namespace veyrun {

// The platform's connectivity-change events (reachability changes), without their value.
class ConnectivityChanges {
 public:
  virtual ~ConnectivityChanges() = default;
  [[nodiscard]] virtual Subscription listen(std::function<void()> onChange) = 0;
};

// QNetworkInformation's reachability; without a backend it never reports a change.
class SystemConnectivityChanges final : public ConnectivityChanges {
 public:
  SystemConnectivityChanges();
  ~SystemConnectivityChanges() override;
  SystemConnectivityChanges(const SystemConnectivityChanges&) = delete;
  SystemConnectivityChanges& operator=(const SystemConnectivityChanges&) = delete;

  [[nodiscard]] Subscription listen(std::function<void()> onChange) override;

 private:
  struct Backend;
  std::unique_ptr<Backend> backend;
};

}  // namespace veyrun
