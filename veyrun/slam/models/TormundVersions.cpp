/*
 * Turns a tormund scanner's version JSON into a record. Reading goes through one JsonReader from
 * first key to last, and finish settles the result, so keys whose values are dropped are still
 * read for their checks.
 */
#include "slam/models/TormundVersions.h"

#include "slam/models/Gen2VersionFields.h"

namespace veyrun {

RecordResult<TormundVersions> TormundVersions::map(const QJsonObject& json) {
  JsonReader in(json);
  TormundVersions versions(in.requiredInt("rk_soft_ver"));
  versions.rkHardVer = in.requiredInt("rk_hard_ver");
  // The same key as the constructor argument, so this field equals the main version given to the
  // base.
  versions.rkSoftVer = in.requiredInt("rk_soft_ver");
  versions.rkUuid0 = Gen2VersionFields::readUuid(in, "rk_uuid_0");
  versions.rkUuid1 = Gen2VersionFields::readUuid(in, "rk_uuid_1");
  versions.rkUuid2 = Gen2VersionFields::readUuid(in, "rk_uuid_2");
  versions.fpgaUuid0 = Gen2VersionFields::readUuid(in, "fpga_uuid_0");
  versions.fpgaUuid1 = Gen2VersionFields::readUuid(in, "fpga_uuid_1");
  versions.fpgaUuid2 = Gen2VersionFields::readUuid(in, "fpga_uuid_2");
  versions.mcuUuid0 = Gen2VersionFields::readUuid(in, "mcu_uuid_0");
  versions.mcuUuid1 = Gen2VersionFields::readUuid(in, "mcu_uuid_1");
  versions.mcuUuid2 = Gen2VersionFields::readUuid(in, "mcu_uuid_2");
  (void)in.requiredInt("fpga_hard_ver");
  (void)in.requiredInt("fpga_soft_ver");
  (void)in.requiredInt("mcu_hard_ver");
  (void)in.requiredInt("mcu_soft_ver");
  (void)in.optionalText("sn");
  return in.finish(std::move(versions));
}

}  // namespace veyrun
