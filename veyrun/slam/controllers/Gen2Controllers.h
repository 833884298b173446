#pragma once

#include <optional>

#include "slam/controllers/SlamSeries2nd.h"
#include "slam/models/QuillonVersions.h"
#include "slam/models/SorvikVersions.h"
#include "slam/models/TormundVersions.h"

namespace veyrun {

// The controller of a second-generation scanner: the series' controller reading the model's
// version record. The models differ only in that record and their type. Built by
// SlamControllerFactory, which also starts the watch of the connection state. UI thread only.
template <class Versions, SlamDeviceType model>
class Gen2Controller final : public SlamSeries2nd {
 public:
  Gen2Controller(const BaseSlamDevice& record, SlamControlContext& context)
      : SlamSeries2nd(record, context) {}

  [[nodiscard]] SlamDeviceType deviceType() const override { return model; }
  [[nodiscard]] const std::optional<Versions>& versions() const { return versionRecord; }
  [[nodiscard]] const SlamVersionInfo* versionInfo() const override {
    return versionRecord ? &*versionRecord : nullptr;
  }

 protected:
  [[nodiscard]] ControlResult<qint64> takeVersions(const QJsonObject& data) override {
    return keepVersions(versionRecord, data);
  }
  [[nodiscard]] std::optional<BoardIds> boardIds() const override {
    if (!versionRecord) return std::nullopt;
    return boardIdsOf(*versionRecord);
  }

 private:
  std::optional<Versions> versionRecord;
};

using QuillonController = Gen2Controller<QuillonVersions, SlamDeviceType::quillon>;
using TormundController = Gen2Controller<TormundVersions, SlamDeviceType::tormund>;
using SorvikController = Gen2Controller<SorvikVersions, SlamDeviceType::sorvik>;

}  // namespace veyrun
