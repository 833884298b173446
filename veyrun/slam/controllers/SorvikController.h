#pragma once

#include <optional>

#include "slam/controllers/SlamSeries2nd.h"
#include "slam/models/SorvikVersions.h"

namespace veyrun {

// The controller of a `sorvik` scanner: the second-generation controller reading the
// model's version record. UI thread only.
class SorvikController : public SlamSeries2nd {
  Q_OBJECT

 public:
  // Built by SlamControllerFactory, which also starts the watch of the connection state.
  SorvikController(const BaseSlamDevice& record, SlamControlContext& context);

  [[nodiscard]] SlamDeviceType deviceType() const override { return SlamDeviceType::sorvik; }
  [[nodiscard]] const std::optional<SorvikVersions>& versions() const { return versionRecord; }
  [[nodiscard]] const SlamVersionInfo* versionInfo() const override {
    return versionRecord ? &*versionRecord : nullptr;
  }

 protected:
  [[nodiscard]] ControlResult<qint64> takeVersions(const QJsonObject& data) override;
  [[nodiscard]] std::optional<BoardIds> boardIds() const override;

 private:
  std::optional<SorvikVersions> versionRecord;
};

}  // namespace veyrun
