/*
 * Picks a design size for a window and derives the scale factors from it. Orientation matters only
 * for the mobile class; larger screens use one landscape design even when upright.
 */
#include "widgets/DesignSize.h"

#include <algorithm>

#include "utils/ScreenClass.h"

namespace veyrun {
namespace {
constexpr QSizeF phonePortrait{375, 667};
constexpr QSizeF largerScreen{1194, 834};
}  // namespace

ScreenOrientation getScreenOrientation(const QSizeF& logicalSize) {
  return logicalSize.width() > logicalSize.height() ? ScreenOrientation::landscape
                                                    : ScreenOrientation::portrait;
}

QSizeF getDesignScreenSize(const QSizeF& logicalSize) {
  if (screenClassFor(logicalSize.width()) != ScreenClass::Mobile) return largerScreen;
  return getScreenOrientation(logicalSize) == ScreenOrientation::landscape
             ? phonePortrait.transposed()
             : phonePortrait;
}

// Against the 1194 × 834 design, a window of 2388 × 1251 gives w = 2, h = 1.5 and sp = 1.5. The
// early return also keeps zero factors out.
ScreenUnits screenUnitsFor(const QSizeF& logicalSize) {
  // An empty window (before the first layout) keeps the design size as it is.
  if (logicalSize.width() <= 0 || logicalSize.height() <= 0) return {};
  const QSizeF design = getDesignScreenSize(logicalSize);
  const double w = logicalSize.width() / design.width();
  const double h = logicalSize.height() / design.height();
  return {.w = w, .h = h, .sp = std::min(w, h)};
}

}  // namespace veyrun
