#pragma once

#include <QJsonObject>

#include "slam/models/Gen2VersionFields.h"
#include "slam/models/JsonReader.h"
#include "slam/models/SlamVersionInfo.h"

namespace veyrun {

// Firmware versions of a quillon scanner; the main version is "rk_soft_ver".
class QuillonVersions final : public SlamVersionInfo, public Gen2VersionFields {
 public:
  // Every key is required: the numbers as integers, the uuids as integers.
  [[nodiscard]] static RecordResult<QuillonVersions> map(const QJsonObject& json);

  [[nodiscard]] bool supportRecordPointList() const override { return true; }
  [[nodiscard]] bool supportSyncTimeWithTimezone() const override { return true; }
  [[nodiscard]] bool supportSetRecordPointName() const override { return true; }
  [[nodiscard]] bool supportAddRecordPointWithName() const override { return true; }
  [[nodiscard]] bool supportFeaturePoint() const override { return compareVersion(30013); }

 private:
  QuillonVersions(qint64 mainVersion, Gen2VersionFields fields)
      : SlamVersionInfo(mainVersion), Gen2VersionFields(std::move(fields)) {}
};

}  // namespace veyrun
