#pragma once

#include <QSizeF>

#include "utils/ScreenUnits.h"

namespace veyrun {

enum class ScreenOrientation { portrait, landscape };

// Landscape when the logical width is greater than the height, else portrait.
[[nodiscard]] ScreenOrientation getScreenOrientation(const QSizeF& logicalSize);

// The design size screens lay out against: 375 × 667 (667 × 375 in landscape)
// for the mobile screen class, 1194 × 834 for every other class.
[[nodiscard]] QSizeF getDesignScreenSize(const QSizeF& logicalSize);

// Design units of a window of `logicalSize`: w and h scale the design size to the
// window; sp follows the smaller of the two, so texts never outgrow their boxes.
[[nodiscard]] ScreenUnits screenUnitsFor(const QSizeF& logicalSize);

}  // namespace veyrun
