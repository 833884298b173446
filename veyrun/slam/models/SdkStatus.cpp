/*
 * Reads a scanning service's reply through nested readers; without "config" the three fields taken
 * from its "Status" stay empty.
 */
#include "slam/models/SdkStatus.h"

namespace veyrun {

RecordResult<SdkStatus> SdkStatus::map(const QJsonObject& json) {
  JsonReader in(json);
  SdkStatus status;
  if (auto config = in.optionalObject("config")) {
    JsonReader sdk = config->object("Status");
    status.deviceTemp = sdk.optionalInt("DeviceTemp");
    status.disableSlamAlg = sdk.optionalBool("DisableSlamAlg");
    status.ruleJsonVersion = sdk.optionalText("RuleJsonVersion");
    (void)sdk.optionalBool("IsSlamStart");
    // The nested readers are handed over from the inside out, as the result is made from in alone.
    config->adopt(sdk);
    in.adopt(*config);
  }
  (void)in.optionalText("algVersion");
  status.version = in.optionalText("version");
  status.data = json;
  return in.finish(std::move(status));
}

}  // namespace veyrun
