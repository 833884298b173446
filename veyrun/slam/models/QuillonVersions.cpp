/*
 * Reads the shared board versions and passes "rk_soft_ver" to the base class as the main version.
 */
#include "slam/models/QuillonVersions.h"

namespace veyrun {

RecordResult<QuillonVersions> QuillonVersions::map(const QJsonObject& json) {
  JsonReader in(json);
  Gen2VersionFields fields = Gen2VersionFields::read(in);
  const qint64 mainVersion = fields.rkSoftVer;
  return in.finish(QuillonVersions(mainVersion, std::move(fields)));
}

}  // namespace veyrun
