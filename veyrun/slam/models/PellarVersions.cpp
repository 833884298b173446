/*
 * Reads the version numbers and hands "x8" to the base class as the main version, which the
 * support checks build on.
 */
#include "slam/models/PellarVersions.h"

#include "slam/models/RecordText.h"

namespace veyrun {

RecordResult<PellarVersions> PellarVersions::map(const QJsonObject& json) {
  JsonReader in(json);
  // The constructor needs a plain number, so "x8" is read here as required and again below for the
  // optional field.
  PellarVersions versions(in.requiredInt("x8"));
  versions.vs405 = in.optionalInt("vs405");
  versions.vs1126 = in.optionalInt("vs1126");
  versions.fpga = in.optionalInt("fpga");
  versions.x8 = in.optionalInt("x8");
  versions.lidar = in.optionalInt("lidar");
  return in.finish(std::move(versions));
}

QString PellarVersions::toString() const {
  return QStringLiteral("SlamVersions: 405:%1, 1126%2, fpga%3, x8:%4")
      .arg(recordText::integer(vs405), recordText::integer(vs1126), recordText::integer(fpga),
           recordText::integer(x8));
}

}  // namespace veyrun
