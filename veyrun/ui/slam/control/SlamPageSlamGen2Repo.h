#pragma once

#include "slam/controllers/SlamSeries2nd.h"
#include "ui/slam/control/SlamPageSlamRepo.h"
#include "ui/slam/control/SlamWorkDialogs.h"
#include "utils/OwnedTask.h"

namespace veyrun {

// The work page's reads of a second-generation scanner (`quillon`, `tormund`, `sorvik`).
class SlamPageSlamGen2Repo : public SlamPageSlamRepo {
  Q_OBJECT

 public:
  SlamPageSlamGen2Repo(SlamSeries2nd& device, SlamPageRepoSink& sink, SlamWorkDialogs& dialogs,
                       QObject* parent = nullptr);

  OwnedTask<> onInit() override;
  [[nodiscard]] OwnedTask<int> getSlamTime() override;
  // Percent: 0 or above 80 high, above 20 up to 80 mid, else low.
  [[nodiscard]] static BatteryStage getSorvikBatteryState(double rsoc);

 protected:
  OwnedTask<> validBattery() override;
  [[nodiscard]] const std::optional<SdkStatus>& cachedSdkStatus() const override {
    return series.sdkStatus();
  }

 private:
  SlamSeries2nd& series;
  SlamWorkDialogs& dialogs;
};

}  // namespace veyrun
