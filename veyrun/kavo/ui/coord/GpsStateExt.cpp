#include "kavo/ui/coord/GpsStateExt.h"

#include "kavo/generated/l10n/S.h"

namespace kavo {

QString GpsStateExt::displayName(GpsState state) {
  const l10n::S s = l10n::S::current();
  switch (state) {
    case GpsState::unavailable:
      return s.positioningByInvalid();
    case GpsState::single:
      return s.positioningBySinglePoint();
    case GpsState::pseudoRange:
      return s.positioningByPseudorange();
    case GpsState::fixedSolution:
      return s.positioningByFixed();
    case GpsState::floatSolution:
      return s.positioningByFloating();
    case GpsState::inertialPositioning:
      return s.unknown();
    case GpsState::fixedPosition:
      return s.positioningByCustom();
  }
  return s.unknown();
}

}  // namespace kavo
