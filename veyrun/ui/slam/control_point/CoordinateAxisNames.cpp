/*
 * Maps a coordinate type and axis index to a message key, giving none where no key exists.
 */
#include "ui/slam/control_point/CoordinateAxisNames.h"

#include <array>

namespace veyrun {

std::optional<QString> coordinateAxisNameKey(CoordinateSystemType type, int axis) {
  // Guards the array index at the end, which has only 0 to 2.
  if (axis < 0 || axis > 2) return std::nullopt;
  using Keys = std::array<const char*, 3>;
  Keys keys{};
  switch (type) {
    case CoordinateSystemType::BLH:
      keys = Keys{"latitude", "longitude", "earthHeightM"};
      break;
    case CoordinateSystemType::XYZ:
      return std::nullopt;
    case CoordinateSystemType::ENU:
      keys = Keys{"enuOfeName", "enuOfnName", "enuOfuName"};
      break;
    // Same keys as ENU with the first two swapped: axis 0 gives "enuOfnName".
    case CoordinateSystemType::NEU:
      keys = Keys{"enuOfnName", "enuOfeName", "enuOfuName"};
      break;
  }
  return QString::fromLatin1(keys[static_cast<std::size_t>(axis)]);
}

}  // namespace veyrun
