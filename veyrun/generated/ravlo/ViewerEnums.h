#pragma once

#include <cstdint>

#include "generated/ravlo/ViewerError.h"

// The viewer library's own enumerations; each value is the number passed across its interface.
namespace veyrun {

enum class EDimension : std::uint32_t { eDimension3D = 0, eDimension2D = 1 };
enum class ERoamingMode : std::uint32_t { eRoamingFollow = 0, eRoamingManual = 1 };
enum class EWorkMode : std::uint32_t { eFullCloud = 0, ePartialCloud = 1 };
enum class ERenderMode : std::uint32_t { eRenderModeNormal = 0, eRenderModeXRAY = 1 };
enum class EColorMode : std::uint32_t {
  eColorModeTrueColor = 0,
  eColorModeElevation = 1,
  eColorModeIntensity = 2,
};

// The member for a library number; unknownValue with "Unknown value for <Enum>: <n>" when
// the number is outside the enumeration.
template <class E>
[[nodiscard]] ViewerResult<E> fromValue(std::uint32_t value);

}  // namespace veyrun
