#pragma once

#include <QJsonObject>
#include <QString>

#include "slam/models/JsonReader.h"
#include "slam/models/SlamVersionInfo.h"

namespace veyrun {

// Firmware versions of a tormund scanner; the main version is "rk_soft_ver". It keeps no
// FPGA and MCU version numbers, though the scanner must send them.
class TormundVersions final : public SlamVersionInfo {
 public:
  // Requires every version and uuid key as an integer; "sn", when present, must be a text.
  [[nodiscard]] static RecordResult<TormundVersions> map(const QJsonObject& json);

  qint64 rkHardVer = 0;
  qint64 rkSoftVer = 0;
  QString rkUuid0{};
  QString rkUuid1{};
  QString rkUuid2{};
  QString fpgaUuid0{};
  QString fpgaUuid1{};
  QString fpgaUuid2{};
  QString mcuUuid0{};
  QString mcuUuid1{};
  QString mcuUuid2{};

  [[nodiscard]] bool supportRecordPointList() const override { return true; }
  [[nodiscard]] bool supportSyncTimeWithTimezone() const override { return true; }
  [[nodiscard]] bool supportSetRecordPointName() const override { return true; }
  [[nodiscard]] bool supportAddRecordPointWithName() const override { return true; }
  [[nodiscard]] bool supportFeaturePoint() const override { return compareVersion(30012); }

 private:
  explicit TormundVersions(qint64 mainVersion) : SlamVersionInfo(mainVersion) {}
};

}  // namespace veyrun
