#pragma once

#include <QString>

#include "kavo/data/models/coord/CoordinateSystemConfig.h"

namespace kavo {

// Labels of the module's enumerations in its current language.
class SExt {
 public:
  [[nodiscard]] static QString nameOf(PointType type);
};

}  // namespace kavo
