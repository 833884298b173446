#include "ui/slam/WorkScreensStartup.h"

#include <QPointer>
#include <QQmlContext>

#include "app/AppFolders.h"
#include "app/Global.h"
#include "route/ControllerRegistry.h"
#include "slam/controllers/DeviceConnectChecks.h"
#include "slam/controllers/ServiceToastLayer.h"
#include "slam/controllers/SlamDeviceStore.h"
#include "slam/controllers/SlamDialogs.h"
#include "slam/controllers/SlamRepository.h"
#include "slam/helper/SlamDataHelper.h"
#include "ui/slam/ProcSystemMemory.h"
#include "ui/slam/WorkPageParts.h"
#include "ui/slam/WorkScreens.h"
#include "ui/slam/control/SlamPageController.h"
#include "ui/slam/waring/WaringSources.h"
#include "widgets/dialog/OvDialog.h"
#include "widgets/dialog/QtTimerSource.h"
#include "widgets/overlay/ToastService.h"

namespace veyrun {
namespace {

// Where the work page registers its controller.
const QString workPageControllerName = QStringLiteral("SlamPageController");

// The run's adaptors the stand-by pages work through; the work screens own them.
struct WorkScreensRun {
  QtTimerSource timers;
  ServiceToastLayer toasts{ToastService::instance()};
  OvDialogSlamDialogs dialogs{OvDialog::instance()};
  ProcSystemMemory memory;
  // Goes first: its open parts use the members above.
  std::unique_ptr<WorkPageParts> parts;
};

void checkSdCardOfRepository(std::shared_ptr<SlamDevice> device, StandByDeps::OnOk onOk,
                             StandByDeps::OnError onError) {
  auto* checks = dynamic_cast<DeviceConnectChecks*>(SlamRepository::instance().connectChecks());
  if (!checks) {
    if (onError) onError(QStringLiteral("no storage check in this run"));
    return;
  }
  checks->checkSdCard(std::move(device), std::move(onOk), std::move(onError));
}

void startJobOnWorkPage(SlamDevice& device) {
  auto* page = qobject_cast<SlamPageController*>(
      ControllerRegistry::instance().find(workPageControllerName));
  if (page) static_cast<void>(page->startJob(QPointer<SlamDevice>(&device)));
}

}  // namespace

WorkScreens& composeWorkScreens(Navigator& navigator, QQmlContext& context,
                                std::function<QString(kavo::GpsState)> fixName) {
  auto run = std::make_shared<WorkScreensRun>();
  StandbyPageServices services{
      .controllers = ControllerRegistry::instance(),
      .timers = run->timers,
      .toasts = run->toasts,
      .dialogs = run->dialogs,
      .showBusy = [] { ToastService::instance().showBusy(); },
      .hideBusy = [] { ToastService::instance().hideBusy(); },
      .checkSdCard = &checkSdCardOfRepository,
      .startJob = &startJobOnWorkPage,
      .webDav = WebDavSettings::fromPreferences(Global::instance().prefs()),
      .cacheFolder = [] { return AppFolders::current().cache; },
  };
  WorkScreens& screens = WorkScreens::compose(
      navigator, context, std::move(services),
      [](SlamDevice* device) -> std::shared_ptr<SlamDevice> {
        return device && device->sn ? SlamDeviceStore::instance().findDeviceBySn(*device->sn)
                                    : nullptr;
      },
      std::move(fixName));
  // The warning sources of the run. No receiver yet, so the odometry never warns; nor is there
  // a viewer of the work page to read positions from.
  // Made before the sources' own holder is first touched, so that it is destroyed after the
  // sources at the end of the process.
  static QtTimerSource waringTimers;
  if (!WaringSources::isInstalled()) {
    WaringSources::install(std::make_unique<WaringSources>(
        waringTimers, [] { return SlamRepository::instance().currentDevice(); },
        []() -> std::optional<Point3D> { return std::nullopt; }, nullptr));
  }
  run->parts = std::make_unique<WorkPageParts>(WorkPagePartsDeps{
      .controllers = ControllerRegistry::instance(),
      .waringSources = []() -> WaringSources& { return WaringSources::instance(); },
      .timers = run->timers,
      .memory = run->memory,
      .lossRates =
          [](std::function<void(const LossRateEvent&)> listener) {
            return SlamDataHelper::getInstance().lossRateEvent(std::move(listener));
          },
      .showMemory = Global::instance().env() == Env::DEV,
      .toasts = run->toasts,
      .renameWriter =
          [](SlamDevice& device) {
            auto& store = SlamDeviceStore::instance();
            return DeviceRenameController::storeWriter(
                store, store.findDeviceBySn(device.sn.value_or(QString())));
          },
  });
  context.setContextProperty(QStringLiteral("workPageParts"), run->parts.get());
  screens.keep(std::move(run));
  return screens;
}

}  // namespace veyrun
