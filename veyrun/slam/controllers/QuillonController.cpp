/*
 * Supplies the shared second-generation controller with this model's version record, which
 * takeVersions hands to keepVersions and boardIds reads back, giving none while no record is held.
 */
#include "slam/controllers/QuillonController.h"

namespace veyrun {

QuillonController::QuillonController(const BaseSlamDevice& record, SlamControlContext& context)
    : SlamSeries2nd(record, context) {}

ControlResult<qint64> QuillonController::takeVersions(const QJsonObject& data) {
  return keepVersions(versionRecord, data);
}

std::optional<SlamSeries2nd::BoardIds> QuillonController::boardIds() const {
  if (!versionRecord) return std::nullopt;
  return boardIdsOf(*versionRecord);
}

}  // namespace veyrun
