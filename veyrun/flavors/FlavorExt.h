#pragma once

#include <optional>

#include <QString>

#include "slam/models/SlamSettings.h"

namespace veyrun {

// Assets that depend on the scanner model.
class FlavorExt {
 public:
  [[nodiscard]] static QString getStandByBackground(SlamDeviceType type);
  [[nodiscard]] static QString getStandByPadBackground(SlamDeviceType type);
  // None for a model without a picture.
  [[nodiscard]] static std::optional<QString> getSlamDeviceImage(SlamDeviceType type);
};

// The maker's descriptor of one model, whatever the running flavour.
class SlamSettingRepoExt {
 public:
  [[nodiscard]] static SlamSettings pellar();
  [[nodiscard]] static SlamSettings quillon();
  [[nodiscard]] static SlamSettings tormund();
  [[nodiscard]] static SlamSettings sorvik();
};

}  // namespace veyrun
