#include "ui/home/DeviceHomeComposition.h"

#include "app/Global.h"
#include "route/ControllerRegistry.h"
#include "route/PageLifecycle.h"
#include "slam/controllers/ConnectionController.h"
#include "slam/controllers/DeviceConnectChecks.h"
#include "slam/controllers/SlamRepository.h"
#include "slam/firmware/SlamFirmwareRepo.h"
#include "slam/helper/CalibrationHelper.h"
#include "ui/capture/CaptureController.h"
#include "ui/home/HomePageState.h"
#include "ui/home/SlamDevicePageController.h"
#include "ui/slam/WorkScreens.h"
#include "ui/status/RemainPhotoCountCubit.h"
#include "ui/status/SlamFloatingStatus.h"
#include "utils/Detached.h"
#include "utils/location/LocationController.h"
#include "widgets/dialog/QtTimerSource.h"

namespace veyrun {

HomePageBaseFactory deviceHomeBase(CloudHttpClient& cloud,
                                   std::function<WorkScreens*()> workScreens) {
  return [&cloud, workScreens]() -> std::unique_ptr<HomePageBase> {
    return std::make_unique<HomePageState>(
        ControllerRegistry::instance(),
        [&cloud, workScreens] {
          static QtTimerSource timers;
          SlamRepository& repository = SlamRepository::instance();
          return std::make_unique<SlamDevicePageController>(SlamDevicePageDeps{
              .repository = repository,
              .connection = ConnectionController::instance(),
              .cloud = cloud,
              .location = LocationController::instance(),
              .timers = timers,
              .installationId = []() -> std::optional<QString> {
                const auto& device = Global::instance().phoneDevice();
                return device ? std::optional<QString>(device->id) : std::nullopt;
              },
              .currentUser = []() -> std::optional<User> {
                return Global::instance().isLogin() ? Global::instance().user() : std::nullopt;
              },
              .setUser = [](User user) { Global::instance().setUser(std::move(user)); },
              .updateFirmware =
                  [] {
                    if (auto* firmware = SlamFirmwareRepo::installed()) detach(firmware->update());
                  },
              .calibration = [] { return CalibrationHelper::getInstance(); },
              .setRemainPhotoCountCallback =
                  [&repository](std::function<void(qint64)> callback) {
                    if (auto* checks =
                            dynamic_cast<DeviceConnectChecks*>(repository.connectChecks())) {
                      checks->setRemainPhotoCountCallback(std::move(callback));
                    }
                  },
              .showPhotoStatus =
                  [workScreens] {
                    if (WorkScreens* screens = workScreens ? workScreens() : nullptr) {
                      screens->floating().show();
                    }
                  },
              .removePhotoStatus =
                  [workScreens] {
                    if (WorkScreens* screens = workScreens ? workScreens() : nullptr) {
                      screens->floating().remove();
                    }
                  },
              .publishRemainPhotoCount =
                  [workScreens](int count) {
                    if (WorkScreens* screens = workScreens ? workScreens() : nullptr) {
                      screens->remainPhotos().emitCount(count);
                    }
                  },
          });
        },
        PageLifecycle::installed());
  };
}

}  // namespace veyrun
