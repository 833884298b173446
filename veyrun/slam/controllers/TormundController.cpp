/*
 * Hands the incoming version data to keepVersions together with versionRecord, and answers the
 * board ids from that same record, none while it is empty.
 */
#include "slam/controllers/TormundController.h"

namespace veyrun {

TormundController::TormundController(const BaseSlamDevice& record, SlamControlContext& context)
    : SlamSeries2nd(record, context) {}

ControlResult<qint64> TormundController::takeVersions(const QJsonObject& data) {
  return keepVersions(versionRecord, data);
}

std::optional<SlamSeries2nd::BoardIds> TormundController::boardIds() const {
  if (!versionRecord) return std::nullopt;
  return boardIdsOf(*versionRecord);
}

}  // namespace veyrun
