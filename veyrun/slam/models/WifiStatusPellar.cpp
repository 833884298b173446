/*
 * Reads a first-generation scanner's Wi-Fi state from JSON; a missing key leaves its field empty,
 * which differs from a stored false or 0.
 */
#include "slam/models/WifiStatusPellar.h"

namespace veyrun {

RecordResult<WifiStatusPellar> WifiStatusPellar::map(const QJsonObject& json) {
  JsonReader in(json);
  WifiStatusPellar status;
  status.shouldLeadWifi = in.optionalBool("shouldLeadWifi");
  status.countryCode = in.optionalText("countryCode");
  status.wifiMode = in.optionalInt("wifiMode");
  (void)in.optionalBool("isInit");
  (void)in.optionalText("wifiName");
  return in.finish(std::move(status));
}

}  // namespace veyrun
