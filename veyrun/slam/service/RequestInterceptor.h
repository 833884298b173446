#pragma once

#include <chrono>
#include <optional>

#include <QString>

#include "slam/service/SlamHttpSettings.h"

namespace veyrun {

// The time-outs that apply to one request.
struct RequestTimeouts {
  std::chrono::milliseconds connect;
  std::chrono::milliseconds inactivity;
  bool operator==(const RequestTimeouts&) const = default;
};

// Chooses each request's time-outs from its path.
class RequestInterceptor {
 public:
  // `given` is a caller's time-out for this request only. A path ending in "/"
  // connects within the root time-out; one containing "format_storage"
  // (checked second, so it wins) within the format time-out, and it is never
  // cut off by inactivity sooner than that.
  [[nodiscard]] static RequestTimeouts timeoutsFor(const QString& path,
                                                   const SlamHttpSettings& settings,
                                                   std::optional<std::chrono::milliseconds> given);
};

}  // namespace veyrun
