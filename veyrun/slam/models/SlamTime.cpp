/*
 * Reads a scanner's clock from JSON, with offset and timestamp as integers and timezone and time
 * as text.
 */
#include "slam/models/SlamTime.h"

namespace veyrun {

RecordResult<SlamTime> SlamTime::fromMap(const QJsonObject& json) {
  JsonReader in(json);
  SlamTime clock;
  clock.offset = in.requiredInt("offset");
  clock.timestamp = in.requiredInt("timestamp");
  clock.timezone = in.text("timezone");
  clock.time = in.text("time");
  return in.finish(std::move(clock));
}

}  // namespace veyrun
