/*
 * Starts from the caller's time-out, or from the settings' pair when there is none, then lets the
 * path override it.
 */
#include "slam/service/RequestInterceptor.h"

#include <algorithm>

namespace veyrun {

RequestTimeouts RequestInterceptor::timeoutsFor(const QString& path,
                                                const SlamHttpSettings& settings,
                                                std::optional<std::chrono::milliseconds> given) {
  RequestTimeouts timeouts{given.value_or(settings.connectTimeout),
                           given.value_or(settings.inactivityTimeout)};
  // This replaces a caller's value too: with 3 s given, "/" still connects within
  // rootConnectTimeout and only inactivity is 3 s.
  if (path.endsWith('/')) timeouts.connect = settings.rootConnectTimeout;
  if (path.contains(QStringLiteral("format_storage"))) {
    timeouts.connect = settings.formatStorageTimeout;
    // Taking the larger value keeps a longer inactivity time-out as it is.
    timeouts.inactivity = std::max(timeouts.inactivity, settings.formatStorageTimeout);
  }
  return timeouts;
}

}  // namespace veyrun
