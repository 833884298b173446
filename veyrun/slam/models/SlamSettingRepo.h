#pragma once

#include <vector>

#include <QString>

#include "slam/models/SlamSettings.h"

namespace veyrun {

// One flavour's model table: an ordered list of descriptors, fixed when built.
// Detection walks it front to back, so the order decides between ids that
// both match.
class SlamSettingRepo {
 public:
  explicit SlamSettingRepo(std::vector<SlamSettings> descriptors);

  [[nodiscard]] std::vector<SlamSettings> all() const { return descriptors; }
  // True when the text starts with a model id of this table, ignoring case.
  [[nodiscard]] bool isSupport(const QString& text) const;
  // The type of the longest model id that starts the text, ignoring case; unknown otherwise.
  [[nodiscard]] SlamDeviceType getSlamDeviceType(const QString& text) const;

 private:
  std::vector<SlamSettings> descriptors;
};

}  // namespace veyrun
