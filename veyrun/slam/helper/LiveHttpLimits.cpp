/*
 * Builds a full set of live-data limits from the preferences, turning plain millisecond counts
 * into durations.
 */
#include "slam/helper/LiveHttpLimits.h"

namespace veyrun {

LiveHttpLimits LiveHttpLimits::fromPreferences(const Preferences& preferences) {
  // Initializers must follow the header's field order, and a field left out would silently keep
  // its default whatever its preference says.
  return {
      .maxBodyBytes = maxBodyPreference.read(preferences),
      .maxHeaderBytes = maxHeaderPreference.read(preferences),
      .headerTimeout = std::chrono::milliseconds(headerTimeoutPreference.read(preferences)),
      .idleTimeout = std::chrono::milliseconds(idleTimeoutPreference.read(preferences)),
      .requestTimeout = std::chrono::milliseconds(requestTimeoutPreference.read(preferences)),
      .maxConnections = maxConnectionsPreference.read(preferences),
      .maxConnectionsPerPeer = maxConnectionsPerPeerPreference.read(preferences),
      .maxBufferedBodyBytes = maxBufferedBodyPreference.read(preferences),
  };
}

}  // namespace veyrun
