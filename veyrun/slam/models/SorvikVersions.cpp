/*
 * Builds a sorvik version record from scanner JSON.
 */
#include "slam/models/SorvikVersions.h"

namespace veyrun {

RecordResult<SorvikVersions> SorvikVersions::map(const QJsonObject& json) {
  JsonReader in(json);
  Gen2VersionFields fields = Gen2VersionFields::read(in);
  // Read before `fields` is moved into the record below.
  const qint64 mainVersion = fields.rkSoftVer;
  return in.finish(SorvikVersions(mainVersion, std::move(fields)));
}

}  // namespace veyrun
