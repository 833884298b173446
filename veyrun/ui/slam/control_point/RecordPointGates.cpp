/*
 * Turns the scanner's version record into gates, and model, gates and current mode into the
 * buttons to show. Both functions keep no state, so a caller runs them again when an input
 * changes.
 */
#include "ui/slam/control_point/RecordPointGates.h"

#include "slam/models/SlamVersionInfo.h"

namespace veyrun {

RecordPointGates RecordPointGates::of(const SlamVersionInfo* versions) {
  if (!versions) return {};
  return {.recordPointList = versions->supportRecordPointList(),
          .setName = versions->supportSetRecordPointName(),
          .addWithName = versions->supportAddRecordPointWithName(),
          .featureTestShot = versions->supportFeaturePoint()};
}

RecordPointButtons RecordPointButtons::of(SlamDeviceType model, const RecordPointGates& gates,
                                          bool recordPointMode) {
  // The static button does not depend on the mode, while the feature button needs both the list
  // gate and the mode.
  return {.mode = model == SlamDeviceType::pellar,
          .add = recordPointMode,
          .staticPoint = model != SlamDeviceType::pellar && model != SlamDeviceType::tormund &&
                         gates.recordPointList,
          .addFeature = gates.recordPointList && recordPointMode,
          .list = gates.recordPointList};
}

}  // namespace veyrun
