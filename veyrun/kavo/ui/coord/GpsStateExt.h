#pragma once

#include <QString>

#include "kavo/rtk/core/GpsState.h"

namespace kavo {

// How the module names fix qualities on screen.
class GpsStateExt {
 public:
  // The fix quality's label in the module's current language.
  [[nodiscard]] static QString displayName(GpsState state);
};

}  // namespace kavo
