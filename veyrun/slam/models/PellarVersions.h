#pragma once

#include <optional>

#include <QJsonObject>
#include <QString>

#include "slam/models/JsonReader.h"
#include "slam/models/SlamVersionInfo.h"

namespace veyrun {

// Firmware versions of a first-generation scanner; the main version is the "x8" build.
class PellarVersions final : public SlamVersionInfo {
 public:
  // Requires "x8" as an integer; the other numbers are integers or absent.
  [[nodiscard]] static RecordResult<PellarVersions> map(const QJsonObject& json);

  std::optional<qint64> vs405{};
  std::optional<qint64> vs1126{};
  std::optional<qint64> fpga{};
  std::optional<qint64> x8{};
  std::optional<qint64> lidar{};

  [[nodiscard]] bool supportExposureParams() const { return gate(1408); }
  // Below it the logic word is dropped from the error status request.
  [[nodiscard]] bool supportErrorCodeFpga() const { return gate(1446); }
  [[nodiscard]] bool supportRecordPointList() const override { return gate(1446); }
  [[nodiscard]] bool supportSyncTimeWithTimezone() const override { return gate(1446); }
  [[nodiscard]] bool supportSetRecordPointName() const override { return gate(1408); }
  [[nodiscard]] bool supportAddRecordPointWithName() const override { return gate(1446); }
  [[nodiscard]] bool supportFeaturePoint() const override { return gate(1464); }

  // "SlamVersions: 405:<vs405>, 1126<vs1126>, fpga<fpga>, x8:<x8>", "null" for absent values.
  [[nodiscard]] QString toString() const;

 private:
  explicit PellarVersions(qint64 mainVersion) : SlamVersionInfo(mainVersion) {}
  [[nodiscard]] bool gate(qint64 n) const { return isRangeBuild() || compareVersion(n); }
};

}  // namespace veyrun
