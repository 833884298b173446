/*
 * Reads the maintenance counters from JSON and prints them, with whole counts shown without a
 * point, such as "12".
 */
#include "slam/models/SlamTakeCareInfo.h"

#include "slam/models/RecordText.h"

namespace veyrun {

RecordResult<SlamTakeCareInfo> SlamTakeCareInfo::map(const QJsonObject& json) {
  JsonReader in(json);
  SlamTakeCareInfo info;
  info.rotateCount = in.optionalNumber("rotateCount");
  info.workTime = in.optionalNumber("workTime");
  // A missing value becomes -1, so it stays apart from a reported 0.
  info.currentWorkTime = in.optionalInt("currentWorkTime").value_or(-1);
  return in.finish(info);
}

QString SlamTakeCareInfo::toString() const {
  return QStringLiteral("SlamTakeCareInfo{rotateCount: %1, workTime: %2, currentWorkTime: %3}")
      .arg(recordText::number(rotateCount), recordText::number(workTime),
           QString::number(currentWorkTime));
}

}  // namespace veyrun
