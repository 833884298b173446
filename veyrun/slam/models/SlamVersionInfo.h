#pragma once

#include <QtGlobal>

#include "slam/models/SlamVersions.h"

namespace veyrun {

// A model's firmware versions with the one main version that the feature gates compare
// against. The gates every model offers are here; model-only gates sit on the model record.
class SlamVersionInfo : public SlamVersions {
 public:
  [[nodiscard]] qint64 mainVersion() const { return main; }
  // Whether the main version is `n` or more.
  [[nodiscard]] bool compareVersion(qint64 n) const { return main >= n; }
  // Builds numbered 20001 to 29999 pass every gate that lists them.
  [[nodiscard]] bool isRangeBuild() const { return main >= 20001 && main <= 29999; }

  [[nodiscard]] virtual bool supportRecordPointList() const = 0;
  [[nodiscard]] virtual bool supportSyncTimeWithTimezone() const = 0;
  [[nodiscard]] virtual bool supportSetRecordPointName() const = 0;
  [[nodiscard]] virtual bool supportAddRecordPointWithName() const = 0;
  [[nodiscard]] virtual bool supportFeaturePoint() const = 0;

 protected:
  explicit SlamVersionInfo(qint64 mainVersion) : main(mainVersion) {}
  SlamVersionInfo(const SlamVersionInfo&) = default;
  SlamVersionInfo& operator=(const SlamVersionInfo&) = default;

 private:
  qint64 main;
};

}  // namespace veyrun
