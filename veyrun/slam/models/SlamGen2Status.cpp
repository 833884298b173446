/*
 * Reads the nine module codes of a status reply and gathers the modules' error texts into one list
 * in a fixed order.
 */
#include "slam/models/SlamGen2Status.h"

namespace veyrun {

// The parameters run by name but the members by declaration order, and all nine share one type, so
// swapped arguments would compile unnoticed.
SlamGen2Status::SlamGen2Status(quint64 camera, quint64 command, quint64 fpga, quint64 i2000,
                               quint64 imu, quint64 lidar, quint64 mcu, quint64 raster,
                               quint64 timeSync)
    : common(command),
      mcu(mcu),
      fpga(fpga),
      i2000(i2000),
      imu(imu),
      raster(raster),
      timeSync(timeSync),
      lidar(lidar),
      camera(camera) {}

RecordResult<SlamGen2Status> SlamGen2Status::fromMap(const QJsonObject& json) {
  JsonReader in(json);
  // The cast keeps the bit pattern: -1 becomes a code with all 64 bits set.
  const auto bits = [&in](const char* key) { return static_cast<quint64>(in.requiredInt(key)); };
  // Named locals fix the order of the reads; as constructor arguments the calls could run in any
  // order.
  const quint64 command = bits("code_command");
  const quint64 mcu = bits("code_mcu");
  const quint64 fpga = bits("code_fpga");
  const quint64 i2000 = bits("code_i2000");
  const quint64 imu = bits("code_imu");
  const quint64 raster = bits("code_raster");
  const quint64 timeSync = bits("code_time_sync");
  const quint64 lidar = bits("code_lidar");
  const quint64 camera = bits("code_camera");
  return in.finish(SlamGen2Status(camera, command, fpga, i2000, imu, lidar, mcu, raster, timeSync));
}

QStringList SlamGen2Status::errors() const {
  QStringList all;
  for (const SlamStatusCode* code : std::initializer_list<const SlamStatusCode*>{
           &common, &mcu, &fpga, &i2000, &imu, &raster, &timeSync, &lidar, &camera}) {
    all << code->errors();
  }
  return all;
}

}  // namespace veyrun
