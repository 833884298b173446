/*
 * Ties the shared second-generation controller to one version record, which stays unset until an
 * answer reads.
 */
#include "slam/controllers/SorvikController.h"

namespace veyrun {

SorvikController::SorvikController(const BaseSlamDevice& record, SlamControlContext& context)
    : SlamSeries2nd(record, context) {}

ControlResult<qint64> SorvikController::takeVersions(const QJsonObject& data) {
  // An unreadable answer returns badRecord before the assignment, so the previous record stays.
  return keepVersions(versionRecord, data);
}

std::optional<SlamSeries2nd::BoardIds> SorvikController::boardIds() const {
  if (!versionRecord) return std::nullopt;
  return boardIdsOf(*versionRecord);
}

}  // namespace veyrun
