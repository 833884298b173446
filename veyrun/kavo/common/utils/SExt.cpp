/*
 * Picks a point type's label in the current language; the base station leaves the switch and takes
 * the final return, as would an unlisted value.
 */
#include "kavo/common/utils/SExt.h"

#include "kavo/generated/l10n/S.h"

namespace kavo {

QString SExt::nameOf(PointType type) {
  const l10n::S s = l10n::S::current();
  switch (type) {
    case PointType::measuring:
      return s.pointOfMeasure();
    case PointType::control:
      return s.pointOfControl();
    case PointType::input:
      return s.pointOfInput();
    case PointType::baseStation:
      break;
  }
  return s.pointOfBaseStation();
}

}  // namespace kavo
