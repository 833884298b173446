#pragma once

#include <optional>

#include "generated/ravlo/ViewModes.h"

namespace veyrun {

// The viewer operations the work page uses; the live-view facade implements them in the app.
// UI thread only.
class WorkPageViewer {
 public:
  virtual ~WorkPageViewer() = default;
  // Drops the clouds, only when something was pushed since the last clear.
  virtual void clear() = 0;
  [[nodiscard]] virtual bool hasPushedSinceClear() const = 0;
  virtual void setMarkPoint(int index) = 0;
  virtual void setRoamingMode(RoamingMode mode) = 0;
  [[nodiscard]] virtual std::optional<RoamingMode> roamingMode() = 0;
  virtual void setViewDimension(ViewDimension dimension) = 0;
  [[nodiscard]] virtual std::optional<ViewDimension> viewDimension() = 0;
};

}  // namespace veyrun
