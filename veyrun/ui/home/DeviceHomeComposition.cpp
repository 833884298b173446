/*
 * Binds the device home and its grid to the services of the run. deviceHomeBase() returns nested
 * factories: the outer one makes the page state, the inner one the page controller with its
 * callbacks. composeDeviceHome() registers the grid's route and hands QML a maker of views, whose
 * entries share one throttle and one toast layer. Most services are looked up inside the closures
 * rather than at composition, so they have to exist by the time a closure runs. What is captured
 * by reference, such as the timers, must outlive the closures.
 */
#include "ui/home/DeviceHomeComposition.h"

#include <QPointer>
#include <QQmlContext>
#include <QQmlEngine>

#include "app/AppController.h"
#include "app/Global.h"
#include "route/ControllerRegistry.h"
#include "route/Navigator.h"
#include "route/PageLifecycle.h"
#include "route/Routes.h"
#include "slam/controllers/ConnectionController.h"
#include "slam/controllers/DeviceConnectChecks.h"
#include "slam/controllers/ServiceToastLayer.h"
#include "slam/controllers/SlamDeviceStore.h"
#include "slam/controllers/SlamRepository.h"
#include "slam/firmware/SlamFirmwareRepo.h"
#include "slam/helper/CalibrationHelper.h"
#include "slam/service/SlamDeviceManager.h"
#include "ui/capture/CaptureController.h"
#include "ui/home/DeviceHomePages.h"
#include "ui/home/HomePageState.h"
#include "ui/home/SlamDevicePageController.h"
#include "ui/slam/WorkScreens.h"
#include "ui/status/RemainPhotoCountCubit.h"
#include "ui/status/SlamFloatingStatus.h"
#include "utils/Detached.h"
#include "utils/Throttle.h"
#include "utils/location/LocationController.h"
#include "widgets/dialog/OvDialog.h"
#include "widgets/overlay/ToastService.h"

namespace veyrun {
namespace {

// What every entry of the run shares: the press throttle on the app's clock and the toasts.
struct DeviceHomeRun {
  explicit DeviceHomeRun(TimerSource& timers) : timers(timers) {}
  // Must stay declared before the throttle: members are initialised in declaration order, and the
  // throttle's initializer reads this one.
  TimerSource& timers;
  Throttle throttle{timers};
  ServiceToastLayer toasts{ToastService::instance()};
};

// Shows or hides the bottom bar through the registered AppController, and does nothing while none
// is found under that name.
void setBottomBar(bool visible) {
  auto* app = qobject_cast<AppController*>(
      ControllerRegistry::instance().find(QString::fromLatin1(AppController::registryName)));
  if (!app) return;
  if (visible) {
    app->showBottomBar();
  } else {
    app->hideBottomBar();
  }
}

}  // namespace

HomePageBaseFactory deviceHomeBase(CloudHttpClient& cloud, TimerSource& timers,
                                   std::function<WorkScreens*()> workScreens) {
  // The cloud client and the timers are held by reference, while the workScreens function is
  // copied, since the parameter is gone once this function returns.
  return [&cloud, &timers, workScreens]() -> std::unique_ptr<HomePageBase> {
    return std::make_unique<HomePageState>(
        ControllerRegistry::instance(),
        [&cloud, &timers, workScreens] {
          SlamRepository& repository = SlamRepository::instance();
          return std::make_unique<SlamDevicePageController>(SlamDevicePageDeps{
              .repository = repository,
              .connection = ConnectionController::instance(),
              .cloud = cloud,
              .location = LocationController::instance(),
              .timers = timers,
              .installationId = []() -> std::optional<QString> {
                const auto& device = Global::instance().phoneDevice();
                // Without a phone device there is no id to give, and the page controller receives
                // nullopt instead of an empty string.
                return device ? std::optional<QString>(device->id) : std::nullopt;
              },
              .currentUser = []() -> std::optional<User> {
                // The login state is checked first, so a user still held after logout is not
                // passed on.
                return Global::instance().isLogin() ? Global::instance().user() : std::nullopt;
              },
              .setUser = [](User user) { Global::instance().setUser(std::move(user)); },
              .updateFirmware =
                  [] {
                    // The update is detached, so the caller neither waits for it nor sees its
                    // result; without an installed repository nothing starts.
                    if (auto* firmware = SlamFirmwareRepo::installed()) detach(firmware->update());
                  },
              .calibration = [] { return CalibrationHelper::getInstance(); },
              .setRemainPhotoCountCallback =
                  [&repository](std::function<void(qint64)> callback) {
                    // The remaining photo count is reported by this one kind of connect checks.
                    // With none set, or with another kind, the cast is null and the callback is
                    // dropped.
                    if (auto* checks =
                            dynamic_cast<DeviceConnectChecks*>(repository.connectChecks())) {
                      checks->setRemainPhotoCountCallback(std::move(callback));
                    }
                  },
              .showPhotoStatus =
                  [workScreens] {
                    // Covers two cases: an empty workScreens function and one that returns null
                    // because the screens do not exist yet. The lookup is repeated on each call,
                    // so screens made later are found.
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

void composeDeviceHome(Navigator& navigator, QQmlContext& context, TimerSource& timers) {
  Routes::registerPage(QString::fromLatin1(DeviceHomeView::routeName),
                       {QUrl(QStringLiteral("qrc:/ui/home/DeviceHomeGrid.qml")), {}});
  // Shared because the closures below live on after this function returns: each copy of itemDeps
  // keeps the same throttle and toast layer alive.
  auto run = std::make_shared<DeviceHomeRun>(timers);
  // Guards against a navigator destroyed before the views: push then returns false instead of
  // calling into it.
  const QPointer<Navigator> shown(&navigator);
  const auto push = [shown](const QString& name, const QVariant& argument) {
    return shown && shown->pushNamed(name, argument);
  };
  // Collects the services afresh for each entry, so composing the home does not touch the
  // connection controller, the device manager or the repository.
  auto itemDeps = [run, push]() -> SlamItemDeps {
    return SlamItemDeps{
        .connection = ConnectionController::instance(),
        .discovery = SlamDeviceManager::instance(),
        .repository = SlamRepository::instance(),
        .throttle = run->throttle,
        .timers = run->timers,
        .location = LocationController::instance(),
        // The Wi-Fi name needs no location here, and a desktop rarely has a position source.
        .gate = SlamItemLocationGate::permissionOnly,
        .toasts = run->toasts,
        .dialogs = OvDialog::instance(),
        .pushRoute = push,
        .calibration = [] { return CalibrationHelper::getInstance(); },
    };
  };
  DeviceHomePages::provide(
      *context.engine(),
      *new DeviceHomePages(
          [itemDeps, push]() -> DeviceHomeViewDeps {
            // The view opens its routes by name alone, so push is wrapped here with an empty
            // argument; the entries get the full form through itemDeps.
            return DeviceHomeViewDeps{
                .registry = ControllerRegistry::instance(),
                .store = SlamDeviceStore::instance(),
                .overlay = ToastService::instance(),
                .pushRoute = [push](const QString& name) { return push(name, {}); },
                .showBottomBar = &setBottomBar,
                .itemDeps = itemDeps,
            };
          },
          &context));
}

}  // namespace veyrun
