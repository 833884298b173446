#pragma once

#include <QList>
#include <QString>

#include "generated/ravlo/ViewModes.h"

namespace veyrun {

// What screens show of a colour mode.
class ColorModeExt {
 public:
  // The modes in the order the drop-down lists them.
  [[nodiscard]] static QList<ColorMode> all();
  // The mode's title in the current language.
  [[nodiscard]] static QString title(ColorMode mode);
};

}  // namespace veyrun
