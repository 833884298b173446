/*
 * Reads a second-generation scanner's Wi-Fi state from JSON, with both keys allowed to be absent.
 */
#include "slam/models/WifiStatusSorvik.h"

namespace veyrun {

RecordResult<WifiStatusSorvik> WifiStatusSorvik::fromMap(const QJsonObject& json) {
  JsonReader in(json);
  WifiStatusSorvik status;
  status.country = in.optionalText("country");
  status.fre = in.optionalInt("fre");
  return in.finish(std::move(status));
}

}  // namespace veyrun
