#pragma once

#include <chrono>

#include "app/IntPreference.h"

namespace veyrun {

class Preferences;

// What one request to the live-data servers may hold and how long its connection may
// wait. Each limit is a preference declared here with its default and range.
struct LiveHttpLimits {
  // A few times the largest frame a scanner posts (10 MiB, as base64 text).
  static constexpr IntPreference maxBodyPreference{"LiveHttp.maxBodyBytes", 64 << 20, 1 << 10,
                                                   1 << 30};
  // Qt's request parser gives up silently near 80 KiB, so the range stays below it.
  static constexpr IntPreference maxHeaderPreference{"LiveHttp.maxHeaderBytes", 16 << 10, 1 << 10,
                                                     64 << 10};
  // From a request's first byte to the end of its header block.
  static constexpr IntPreference headerTimeoutPreference{"LiveHttp.headerTimeoutMs", 10000, 100,
                                                         600000};
  // With no byte received, during a request or between two.
  static constexpr IntPreference idleTimeoutPreference{"LiveHttp.idleTimeoutMs", 30000, 100,
                                                       3600000};

  qint64 maxBodyBytes = maxBodyPreference.defaultValue;
  qint64 maxHeaderBytes = maxHeaderPreference.defaultValue;
  std::chrono::milliseconds headerTimeout{headerTimeoutPreference.defaultValue};
  std::chrono::milliseconds idleTimeout{idleTimeoutPreference.defaultValue};

  [[nodiscard]] static LiveHttpLimits fromPreferences(const Preferences& preferences);
};

}  // namespace veyrun
