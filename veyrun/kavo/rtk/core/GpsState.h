#pragma once

#include <optional>

namespace kavo {

// A receiver's fix quality, as the GGA sentence's quality field reports it.
enum class GpsState {
  unavailable,
  single,
  pseudoRange,
  fixedSolution,
  floatSolution,
  inertialPositioning,
  fixedPosition,
};

// The fix quality of a GGA quality number: 0, 3 and anything above 7 mean no fix.
[[nodiscard]] constexpr GpsState gpsStateFromGga(int quality) {
  switch (quality) {
    case 1:
      return GpsState::single;
    case 2:
      return GpsState::pseudoRange;
    case 4:
      return GpsState::fixedSolution;
    case 5:
      return GpsState::floatSolution;
    case 6:
      return GpsState::inertialPositioning;
    case 7:
      return GpsState::fixedPosition;
    default:
      return GpsState::unavailable;
  }
}

}  // namespace kavo
