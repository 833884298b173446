/*
 * Fills the version record by running every key through one JsonReader, without stopping at a
 * failure. A bad key leaves 0, or "0" for a uuid, so the result is usable only after the caller
 * has checked the same reader, for instance through its finish.
 */
#include "slam/models/Gen2VersionFields.h"

namespace veyrun {

QString Gen2VersionFields::readUuid(JsonReader& in, const char* key) {
  // The text is not padded, so leading zeros are lost: 10 gives "a", not "0a".
  return QString::number(in.requiredInt(key), 16);
}

Gen2VersionFields Gen2VersionFields::read(JsonReader& in) {
  Gen2VersionFields fields;
  fields.rkHardVer = in.requiredInt("rk_hard_ver");
  fields.rkSoftVer = in.requiredInt("rk_soft_ver");
  fields.rkUuid0 = readUuid(in, "rk_uuid_0");
  fields.rkUuid1 = readUuid(in, "rk_uuid_1");
  fields.rkUuid2 = readUuid(in, "rk_uuid_2");
  fields.fpgaHardVer = in.requiredInt("fpga_hard_ver");
  fields.fpgaSoftVer = in.requiredInt("fpga_soft_ver");
  fields.fpgaUuid0 = readUuid(in, "fpga_uuid_0");
  fields.fpgaUuid1 = readUuid(in, "fpga_uuid_1");
  fields.fpgaUuid2 = readUuid(in, "fpga_uuid_2");
  fields.mcuHardVer = in.requiredInt("mcu_hard_ver");
  fields.mcuSoftVer = in.requiredInt("mcu_soft_ver");
  fields.mcuUuid0 = readUuid(in, "mcu_uuid_0");
  fields.mcuUuid1 = readUuid(in, "mcu_uuid_1");
  fields.mcuUuid2 = readUuid(in, "mcu_uuid_2");
  return fields;
}

}  // namespace veyrun
