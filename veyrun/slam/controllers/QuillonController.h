#pragma once

#include <optional>

#include "slam/controllers/SlamSeries2nd.h"
#include "slam/models/QuillonVersions.h"

namespace veyrun {

// The controller of a `quillon` scanner: the second-generation controller reading the
// model's version record. UI thread only.
class QuillonController : public SlamSeries2nd {
  Q_OBJECT

 public:
  // Built by SlamControllerFactory, which also starts the watch of the connection state.
  QuillonController(const BaseSlamDevice& record, SlamControlContext& context);

  [[nodiscard]] SlamDeviceType deviceType() const override { return SlamDeviceType::quillon; }
  [[nodiscard]] const std::optional<QuillonVersions>& versions() const { return versionRecord; }
  [[nodiscard]] const SlamVersionInfo* versionInfo() const override {
    return versionRecord ? &*versionRecord : nullptr;
  }

 protected:
  [[nodiscard]] ControlResult<qint64> takeVersions(const QJsonObject& data) override;
  [[nodiscard]] std::optional<BoardIds> boardIds() const override;

 private:
  std::optional<QuillonVersions> versionRecord;
};

}  // namespace veyrun
