/*
 * Reads a scanner's identifiers from JSON; list positions follow the key order written here, so
 * mcuIds[0] is "id40501".
 */
#include "slam/models/DeviceCodes.h"

namespace veyrun {

RecordResult<DeviceCodes> DeviceCodes::map(const QJsonObject& json) {
  JsonReader in(json);
  DeviceCodes codes;
  codes.mcuIds = {in.text("id40501"), in.text("id40502"), in.text("id40503")};
  codes.rv1126Id = in.optionalText("idRv1126");
  codes.lidarIds = {in.text("idLidar01"), in.text("idLidar02")};
  return in.finish(std::move(codes));
}

}  // namespace veyrun
