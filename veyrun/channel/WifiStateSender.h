#pragma once

#include <string>

#include <tl/expected.hpp>

#include <qcoro/qcorotask.h>

#include "channel/ChannelRegistry.h"
#include "channel/HostError.h"

namespace veyrun {

// The host's side of the Wi-Fi availability reports: sends one report and
// reads the receiver's reply list.
class WifiStateSender {
 public:
  explicit WifiStateSender(const ChannelRegistry& registry) : registry(registry) {}

  [[nodiscard]] QCoro::Task<tl::expected<void, HostError>> onAvailable() const;
  [[nodiscard]] QCoro::Task<tl::expected<void, HostError>> onLost() const;
  [[nodiscard]] QCoro::Task<tl::expected<void, HostError>> onUnavailable() const;

 private:
  [[nodiscard]] static QCoro::Task<tl::expected<void, HostError>> report(
      const ChannelRegistry& registry, std::string operation);

  const ChannelRegistry& registry;
};

}  // namespace veyrun
