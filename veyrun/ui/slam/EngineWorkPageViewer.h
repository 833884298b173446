#pragma once

#include "ui/slam/WorkPageViewer.h"

namespace veyrun {

class CloudEnginManager;

// The work page's viewer operations on the live-view facade; failures are logged there and
// read as no answer here.
class EngineWorkPageViewer final : public WorkPageViewer {
 public:
  explicit EngineWorkPageViewer(CloudEnginManager& engine) : engine(engine) {}

  void clear() override;
  [[nodiscard]] bool hasPushedSinceClear() const override;
  void setMarkPoint(int index) override;
  void setRoamingMode(RoamingMode mode) override;
  [[nodiscard]] std::optional<RoamingMode> roamingMode() override;
  void setViewDimension(ViewDimension dimension) override;
  [[nodiscard]] std::optional<ViewDimension> viewDimension() override;

 private:
  CloudEnginManager& engine;
};

}  // namespace veyrun
