/*
 * Checks texts against the model ids of one table and finds the model whose id starts a text.
 */
#include "slam/models/SlamSettingRepo.h"

#include <algorithm>

namespace veyrun {

SlamSettingRepo::SlamSettingRepo(std::vector<SlamSettings> descriptors)
    : descriptors(std::move(descriptors)) {}

bool SlamSettingRepo::isSupport(const QString& text) const {
  const QString lower = text.toLower();
  return std::any_of(descriptors.begin(), descriptors.end(), [&](const SlamSettings& settings) {
    return lower.startsWith(settings.id.toLower());
  });
}

SlamDeviceType SlamSettingRepo::getSlamDeviceType(const QString& text) const {
  // The sort works on a copy because all() must keep giving the table's own order. With ids "ab"
  // and "abc", the text "ABC7" gets the model of "abc"; ids of equal length stay in table order.
  std::vector<SlamSettings> byLength = descriptors;
  std::stable_sort(byLength.begin(), byLength.end(),
                   [](const auto& a, const auto& b) { return a.id.size() > b.id.size(); });
  const QString lower = text.toLower();
  for (const SlamSettings& settings : byLength) {
    if (lower.startsWith(settings.id.toLower())) return settings.type;
  }
  return SlamDeviceType::unknown;
}

}  // namespace veyrun
