#pragma once

#include "slam/models/SlamSettingRepo.h"
#include "slam/models/SlamSettings.h"

namespace veyrun {

// The model descriptors and the three model tables of the build flavours.
class FlavorSlam {
 public:
  // Each getter returns a new descriptor.
  [[nodiscard]] static SlamSettings pellar();
  [[nodiscard]] static SlamSettings wdn47p();
  [[nodiscard]] static SlamSettings quillon();
  [[nodiscard]] static SlamSettings tormund();
  [[nodiscard]] static SlamSettings sorvik();
  [[nodiscard]] static SlamSettings hva1();
  [[nodiscard]] static SlamSettings hva2();
  [[nodiscard]] static SlamSettings hva3();
  [[nodiscard]] static SlamSettings hva4();

  // Built at first use and never changed.
  [[nodiscard]] static const SlamSettingRepo& orvel();
  [[nodiscard]] static const SlamSettingRepo& halvern();
  [[nodiscard]] static const SlamSettingRepo& factory();
};

}  // namespace veyrun
