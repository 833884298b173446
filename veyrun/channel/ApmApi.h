#pragma once

#include <tl/expected.hpp>

#include <qcoro/qcorotask.h>

#include "channel/ChannelRegistry.h"
#include "channel/HostError.h"

namespace veyrun {

// The app's side of the host's crash and performance reporter.
class ApmApi {
 public:
  explicit ApmApi(const ChannelRegistry& registry) : registry(registry) {}

  // Sends the empty start message and reads the host's reply list; the
  // registry must outlive the wait.
  [[nodiscard]] QCoro::Task<tl::expected<void, HostError>> start() const;

 private:
  const ChannelRegistry& registry;
};

}  // namespace veyrun
