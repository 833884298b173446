/*
 * Turns the numbers the viewer library returns into its enumerations, refusing those out of range.
 * Each specialization hands its highest member to one shared check.
 */
#include "generated/ravlo/ViewerEnums.h"

#include <QString>

namespace veyrun {

namespace {

// Only the upper bound is tested, so the members must run from 0 to last without gaps.
template <class E>
ViewerResult<E> checked(std::uint32_t value, std::uint32_t last, const char* name) {
  if (value > last) {
    return failure(ViewerError::unknownValue,
                   QStringLiteral("Unknown value for %1: %2").arg(QLatin1String(name)).arg(value));
  }
  return static_cast<E>(value);
}

}  // namespace

template <>
ViewerResult<EDimension> fromValue<EDimension>(std::uint32_t value) {
  return checked<EDimension>(value, 1, "EDimension");
}
template <>
ViewerResult<ERoamingMode> fromValue<ERoamingMode>(std::uint32_t value) {
  return checked<ERoamingMode>(value, 1, "ERoamingMode");
}
template <>
ViewerResult<EWorkMode> fromValue<EWorkMode>(std::uint32_t value) {
  return checked<EWorkMode>(value, 1, "EWorkMode");
}
template <>
ViewerResult<ERenderMode> fromValue<ERenderMode>(std::uint32_t value) {
  return checked<ERenderMode>(value, 1, "ERenderMode");
}
// Three members, so last is 2: 2 gives eColorModeIntensity, 3 gives the unknownValue error. A new
// member needs a higher last.
template <>
ViewerResult<EColorMode> fromValue<EColorMode>(std::uint32_t value) {
  return checked<EColorMode>(value, 2, "EColorMode");
}

}  // namespace veyrun
