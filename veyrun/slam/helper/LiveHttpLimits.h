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
  // From a request's first byte to its last: the largest body at a slow 1 MB/s, and more.
  static constexpr IntPreference requestTimeoutPreference{"LiveHttp.requestTimeoutMs", 120000, 100,
                                                          3600000};
  // Open connections of one server; a scanner uses one or two.
  static constexpr IntPreference maxConnectionsPreference{"LiveHttp.maxConnections", 64, 1, 4096};
  // Open connections of one peer address to one server.
  static constexpr IntPreference maxConnectionsPerPeerPreference{"LiveHttp.maxConnectionsPerPeer",
                                                                 8, 1, 4096};
  // The bodies being read by all servers together, as their requests announce them; Qt's
  // parser holds each one whole until it is answered.
  static constexpr IntPreference maxBufferedBodyPreference{"LiveHttp.maxBufferedBodyBytes",
                                                           256 << 20, 1 << 10, qint64(8) << 30};

  qint64 maxBodyBytes = maxBodyPreference.defaultValue;
  qint64 maxHeaderBytes = maxHeaderPreference.defaultValue;
  std::chrono::milliseconds headerTimeout{headerTimeoutPreference.defaultValue};
  std::chrono::milliseconds idleTimeout{idleTimeoutPreference.defaultValue};
  std::chrono::milliseconds requestTimeout{requestTimeoutPreference.defaultValue};
  qint64 maxConnections = maxConnectionsPreference.defaultValue;
  qint64 maxConnectionsPerPeer = maxConnectionsPerPeerPreference.defaultValue;
  qint64 maxBufferedBodyBytes = maxBufferedBodyPreference.defaultValue;

  [[nodiscard]] static LiveHttpLimits fromPreferences(const Preferences& preferences);
};

}  // namespace veyrun
