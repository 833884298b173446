#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include <QString>
#include <QUrl>

namespace veyrun {

// Time-outs of the scanner HTTP client; tests shorten them.
struct SlamHttpSettings {
  std::chrono::milliseconds connectTimeout{10000};
  // Requests to "/" probe whether a scanner is there at all.
  std::chrono::milliseconds rootConnectTimeout{5000};
  // Formatting the storage takes the scanner long before it answers.
  std::chrono::milliseconds formatStorageTimeout{60000};
  // Longest silence of a connected scanner before the request ends.
  std::chrono::milliseconds inactivityTimeout{30000};
  // Returns a refusal message for a URL that must not be sent (tests keep
  // requests on loopback with it); none lets the request go.
  std::function<std::optional<QString>(const QUrl&)> requestCheck;
};

}  // namespace veyrun
