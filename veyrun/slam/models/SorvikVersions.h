#pragma once

#include <QJsonObject>

#include "slam/models/Gen2VersionFields.h"
#include "slam/models/JsonReader.h"
#include "slam/models/SlamVersionInfo.h"

namespace veyrun {

// Firmware versions of a sorvik scanner; the main version is "rk_soft_ver".
class SorvikVersions final : public SlamVersionInfo, public Gen2VersionFields {
 public:
  // Every key is required: the numbers as integers, the uuids as integers.
  [[nodiscard]] static RecordResult<SorvikVersions> map(const QJsonObject& json);

  [[nodiscard]] bool supportRecordPointList() const override { return gate(30015); }
  [[nodiscard]] bool supportSyncTimeWithTimezone() const override { return gate(30015); }
  [[nodiscard]] bool supportSetRecordPointName() const override { return gate(30015); }
  [[nodiscard]] bool supportAddRecordPointWithName() const override { return true; }
  // Range builds do not pass this one.
  [[nodiscard]] bool supportFeaturePoint() const override { return compareVersion(30021); }

 private:
  SorvikVersions(qint64 mainVersion, Gen2VersionFields fields)
      : SlamVersionInfo(mainVersion), Gen2VersionFields(std::move(fields)) {}
  [[nodiscard]] bool gate(qint64 n) const { return isRangeBuild() || compareVersion(n); }
};

}  // namespace veyrun
