#pragma once

#include <QJsonObject>
#include <QStringList>
#include <QtGlobal>

#include "slam/models/CodeCamera.h"
#include "slam/models/CodeCommon.h"
#include "slam/models/CodeFPGA.h"
#include "slam/models/CodeI2000.h"
#include "slam/models/CodeIcm40609.h"
#include "slam/models/CodeLidar.h"
#include "slam/models/CodeMCU.h"
#include "slam/models/CodeRaster.h"
#include "slam/models/CodeTimeSync.h"
#include "slam/models/JsonReader.h"
#include "slam/models/SlamDeviceStatus.h"

namespace veyrun {

// A second-generation scanner's health: one status code per module.
class SlamGen2Status final : public SlamDeviceStatus {
 public:
  SlamGen2Status(quint64 camera, quint64 command, quint64 fpga, quint64 i2000, quint64 imu,
                 quint64 lidar, quint64 mcu, quint64 raster, quint64 timeSync);

  // Reads the nine codes ("code_command" ... "code_camera"); each must be present and an
  // integer (decoded in 64 bits, negative values by their two's-complement bits).
  [[nodiscard]] static RecordResult<SlamGen2Status> fromMap(const QJsonObject& json);

  [[nodiscard]] const CodeCommon& codeCommon() const { return common; }
  [[nodiscard]] const CodeMCU& codeMcu() const { return mcu; }
  [[nodiscard]] const CodeFPGA& codeFpga() const { return fpga; }
  [[nodiscard]] const CodeI2000& codeI2000() const { return i2000; }
  [[nodiscard]] const CodeIcm40609& codeImu() const { return imu; }
  [[nodiscard]] const CodeRaster& codeRaster() const { return raster; }
  [[nodiscard]] const CodeTimeSync& codeTimeSync() const { return timeSync; }
  [[nodiscard]] const CodeLidar& codeLidar() const { return lidar; }
  [[nodiscard]] const CodeCamera& codeCamera() const { return camera; }

  // The errors of command, mcu, fpga, i2000, imu, raster, time sync, lidar and camera, in
  // this order; a new list on each call.
  [[nodiscard]] QStringList errors() const;
  [[nodiscard]] bool hasCameraError() const { return !camera.errors().isEmpty(); }
  [[nodiscard]] QStringList getCameraErrors() const { return camera.errors(); }

 private:
  CodeCommon common;
  CodeMCU mcu;
  CodeFPGA fpga;
  CodeI2000 i2000;
  CodeIcm40609 imu;
  CodeRaster raster;
  CodeTimeSync timeSync;
  CodeLidar lidar;
  CodeCamera camera;
};

}  // namespace veyrun
