#pragma once

#include "slam/controllers/PellarController.h"
#include "ui/slam/control/SlamPageSlamRepo.h"
#include "utils/OwnedTask.h"

namespace veyrun {

// The work page's reads of a first-generation scanner (and of one of unknown model).
class SlamPagePellarRepo : public SlamPageSlamRepo {
  Q_OBJECT

 public:
  SlamPagePellarRepo(PellarController& device, SlamPageRepoSink& sink, QObject* parent = nullptr);

  OwnedTask<> onInit() override;
  [[nodiscard]] OwnedTask<int> getSlamTime() override;
  // Volts: 0 or above 14 high, above 12.3 up to 14 mid, else low.
  [[nodiscard]] static BatteryStage getBatteryStage(double voltage);

 protected:
  OwnedTask<> validBattery() override;
  [[nodiscard]] const std::optional<SdkStatus>& cachedSdkStatus() const override {
    return pellar.sdkStatus();
  }

 private:
  PellarController& pellar;
};

}  // namespace veyrun
