/*
 * Reads the head's speed and state from JSON and prints them; a speed of 10 shows as "10.0" and a
 * missing state as "null".
 */
#include "slam/models/SlamMotorStatus.h"

#include "slam/models/RecordText.h"

namespace veyrun {

RecordResult<SlamMotorStatus> SlamMotorStatus::map(const QJsonObject& json) {
  JsonReader in(json);
  SlamMotorStatus status;
  status.rotateSpeed = in.number("rotateSpeed");
  status.state = in.optionalInt("state");
  return in.finish(status);
}

QString SlamMotorStatus::toString() const {
  return QStringLiteral("SlamMotorStatus{rotateSpeed: %1, state: %2}")
      .arg(recordText::real(rotateSpeed), recordText::integer(state));
}

}  // namespace veyrun
