/*
 * Builds what stands behind the work screens and ties its lifetime to them. composeWorkScreens
 * makes one WorkScreensRun, fills it with dialogs, page parts and pages that work through
 * references and callbacks, then hands it to the WorkScreens object through keep. Those callbacks
 * reach into the run by raw pointer, so the run has to outlive the pages that call them. Member
 * order in WorkScreensRun decides the teardown, and the helper functions look up the current
 * scanner, its checks and the work page when called, not while composing.
 */
#include "ui/slam/WorkScreensStartup.h"

#include <QPointer>
#include <QQmlContext>

#include "app/AppFolders.h"
#include "app/Global.h"
#include "channel/ChannelRegistry.h"
#include "common/database/DatabaseHelper.h"
#include "generated/ravlo/CloudEnginManager.h"
#include "route/ControllerRegistry.h"
#include "route/Navigator.h"
#include "route/Routes.h"
#include "slam/controllers/DeviceConnectChecks.h"
#include "slam/controllers/ServiceToastLayer.h"
#include "slam/controllers/SlamDeviceStore.h"
#include "slam/controllers/SlamDialogs.h"
#include "slam/controllers/SlamRepository.h"
#include "slam/helper/CalibrationHelper.h"
#include "slam/helper/SlamDataHelper.h"
#include "slam/src/rtk/RtkManager.h"
#include "slam/src/rtk/SlamRtkDevice.h"
#include "slam/status_dialog/SlamStatusDialogs.h"
#include "ui/slam/EngineWorkPageViewer.h"
#include "ui/slam/ProcSystemMemory.h"
#include "ui/slam/ShellSlamWorkDialogs.h"
#include "ui/slam/SlamPages.h"
#include "ui/slam/WorkPageParts.h"
#include "ui/slam/WorkScreens.h"
#include "ui/slam/control/SlamPageController.h"
#include "ui/slam/waring/WaringSources.h"
#include "utils/KeepAwake.h"
#include "utils/ScreenOrientation.h"
#include "widgets/UiDimens.h"
#include "widgets/dialog/OvDialog.h"
#include "widgets/dialog/QmlDialogLayer.h"
#include "widgets/overlay/ToastService.h"

namespace veyrun {
namespace {

// Where the work page registers its controller.
const QString workPageControllerName = QStringLiteral("SlamPageController");

// The run's adaptors the stand-by pages work through; the work screens own them.
struct WorkScreensRun {
  WorkScreensRun(TimerSource& timers, SlamDeviceWaring::CurrentDevice currentDevice,
                 RtkOdometryWaring::PositionRead position, RtkReceiverFeed* receiver)
      : timers(timers), waring(timers, std::move(currentDevice), std::move(position), receiver) {}

  TimerSource& timers;
  ServiceToastLayer toasts{ToastService::instance()};
  OvDialogSlamDialogs dialogs{OvDialog::instance()};
  ProcSystemMemory memory;
  // The warning sources every banner of the run registers with, reachable while the work
  // screens live.
  WaringSources waring;
  // Declared after waring, so it is destroyed before the sources it was made from.
  WaringSources::Installation waringInstalled{waring};
  std::unique_ptr<ShellSlamWorkDialogs> workDialogs;
  // Stays null until a page first asks for the viewer, because making one calls for the engine.
  std::unique_ptr<EngineWorkPageViewer> viewer;
  // Goes first: its open parts use the members above.
  std::unique_ptr<WorkPageParts> parts;
  // Declared last and so destroyed first: the page services refer to the toasts, dialogs and
  // workDialogs above, and one of their callbacks reads viewer.
  std::unique_ptr<SlamPages> pages;
};

// The status dialog of a scanner with the run's calibration tool, once the start-up has
// installed it.
QCoro::Task<std::optional<SlamStatusDialog>> openStatusOfRun(TimerSource& timers,
                                                             QPointer<SlamDevice> device,
                                                             bool logEnabled,
                                                             std::function<void(bool)> onLog) {
  // The scanner may be destroyed while this waits, so the QPointer is tested after the wait and
  // before it is dereferenced.
  CalibrationHelper* calibration = co_await CalibrationHelper::getInstance();
  if (!device || !calibration) co_return std::nullopt;
  work::StatusDialog dialog = work::openStatusDialog(
      *device,
      work::statusViewDeps(Global::instance(), timers, ToastService::instance(),
                           ChannelRegistry::instance(), calibration->tool()),
      logEnabled, std::move(onLog));
  if (!dialog.controller) co_return std::nullopt;
  co_return SlamStatusDialog{.controller = std::move(dialog.controller), .view = dialog.view};
}

void checkSdCardOfRepository(std::shared_ptr<SlamDevice> device, StandByDeps::OnOk onOk,
                             StandByDeps::OnError onError) {
  // The cast gives null both when the repository has no checks and when they are of another type.
  // Either way the caller hears onError instead of waiting for an answer that never comes.
  auto* checks = dynamic_cast<DeviceConnectChecks*>(SlamRepository::instance().connectChecks());
  if (!checks) {
    if (onError) onError(QStringLiteral("no storage check in this run"));
    return;
  }
  checks->checkSdCard(std::move(device), std::move(onOk), std::move(onError));
}

// The run's handle of a scanner a page names: the repository's current scanner when it is that
// one (also before it is stored), else the known-device store's.
std::shared_ptr<SlamDevice> shareOfRun(SlamDevice* device) {
  if (!device) return nullptr;
  const auto& current = SlamRepository::instance().currentDevice();
  if (current.get() == device) return current;
  // The serial only finds a candidate, which counts only if it is the very same object. A second
  // object with the same serial gives null, so the caller never gets a handle to a scanner other
  // than the one it named.
  auto known = device->sn ? SlamDeviceStore::instance().findDeviceBySn(*device->sn) : nullptr;
  return known.get() == device ? known : nullptr;
}

void startJobOnWorkPage(SlamDevice& device) {
  // Looked up by name on each call. With no work page registered the cast gives null and the
  // request is dropped without a message.
  auto* page = qobject_cast<SlamPageController*>(
      ControllerRegistry::instance().find(workPageControllerName));
  if (page) static_cast<void>(page->startJob(QPointer<SlamDevice>(&device)));
}

}  // namespace

WorkScreens& composeWorkScreens(Navigator& navigator, QQmlContext& context,
                                WorkScreensServices runServices, SlamDataHelper& hub,
                                std::function<QString(kavo::GpsState)> fixName,
                                std::function<CloudEnginManager&()> engine,
                                WorkScreensLinks links) {
  // The odometry warning hears the RTK module's receiver.
  auto run = std::make_shared<WorkScreensRun>(
      runServices.timers, [] { return SlamRepository::instance().currentDevice(); },
      [engine]() -> std::optional<Point3D> { return engine().findCurrentPos(); }, links.receiver);
  // Read once here and given to both the stand-by and the work pages, so they agree. value_or
  // evaluates its argument even when links.webDav is set, so the preferences are read either way.
  const WebDavSettings webDav =
      links.webDav.value_or(WebDavSettings::fromPreferences(Global::instance().prefs()));
  // The shell sets its dialog layer after the work screens are made.
  QQmlContext* root = &context;
  run->workDialogs = std::make_unique<ShellSlamWorkDialogs>(
      [root] { return QmlDialogLayer::provided(*root->engine()); },
      []() -> Preferences& { return Global::instance().getConfig(); });
  StandbyPageServices services{
      .controllers = ControllerRegistry::instance(),
      .timers = run->timers,
      .toasts = run->toasts,
      .dialogs = run->dialogs,
      .holdBusy = [](const QObject& owner) { return ToastService::instance().holdBusy(owner); },
      .checkSdCard = &checkSdCardOfRepository,
      .startJob = &startJobOnWorkPage,
      .webDav = webDav,
      .cacheFolder = [] { return AppFolders::current().cache; },
  };
  WorkScreens& screens =
      WorkScreens::compose(navigator, context, std::move(services), &shareOfRun, fixName);
  // The callback captures a raw pointer to the run. The run owns these parts, so a captured
  // shared_ptr would keep the run alive through itself and it would never be destroyed.
  run->parts = std::make_unique<WorkPageParts>(WorkPagePartsDeps{
      .controllers = ControllerRegistry::instance(),
      .waringSources = [held = run.get()]() -> WaringSources& { return held->waring; },
      .timers = run->timers,
      .memory = run->memory,
      .lossRates =
          [&hub](std::function<void(const LossRateEvent&)> listener) {
            return hub.lossRateEvent(std::move(listener));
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
  WorkPageParts::provide(*context.engine(), *run->parts);
  // Raw for the same ownership reason as in the parts. It stays valid after run is moved into
  // keep, since moving a shared_ptr does not move the object it points to.
  WorkScreensRun* held = run.get();
  // Tracks the navigator weakly, so back and openSettingsPage do nothing once it is destroyed.
  const QPointer<Navigator> shown(&navigator);
  run->pages = std::make_unique<SlamPages>(
      SlamPageServices{
          .controllers = ControllerRegistry::instance(),
          .timers = run->timers,
          .toasts = run->toasts,
          .toastService = ToastService::instance(),
          .deviceTable = DatabaseHelper::instance(),
          .workDialogs = *run->workDialogs,
          .dialogs = run->dialogs,
          .ovDialog = OvDialog::instance(),
          .keepAwake = runServices.keepAwake,
          .orientation = ScreenOrientation::instance(),
          .isPhone =
              [root = QPointer<QQmlContext>(&context)] {
                // Worked out at each call. A destroyed context or an engine without dimensions
                // counts as not a phone.
                auto* dimens = root ? UiDimens::provided(*root->engine()) : nullptr;
                return dimens != nullptr && dimens->isPhone();
              },
          .engine = engine,
          .viewer = [held, engine]() -> WorkPageViewer& {
            // Created on first use and then reused, so engine() is not called for the viewer until
            // a page needs it.
            if (!held->viewer) held->viewer = std::make_unique<EngineWorkPageViewer>(engine());
            return *held->viewer;
          },
          .webDav = webDav,
          .fixName = fixName,
          .setHubDevice = [&hub](const QString& serial) { hub.setDevice(serial); },
          .setRecordPointCallback =
              [&hub](std::function<void(const QMap<QString, QString>&)> callback) {
                hub.setRecordPointCallback(std::move(callback));
              },
          .isLogNeeded = [&hub] { return hub.isLogNeeded(); },
          .setLogNeeded = [&hub](bool needed) { hub.setIsLogNeeded(needed); },
          .back =
              [shown] {
                if (shown) shown->pop();
              },
          .openSettingsPage =
              [shown](SlamDevice& device) {
                if (shown) Routes::toSettingsPage(*shown, QVariant::fromValue<QObject*>(&device));
              },
          .openStatusDialog =
              [held](QPointer<SlamDevice> device, bool logEnabled,
                     std::function<void(bool)> onLog) {
                return openStatusOfRun(held->timers, std::move(device), logEnabled,
                                       std::move(onLog));
              },
          .cacheFolder = AppFolders::current().cache,
          // The module the scanner datagram link fills for the current scanner.
          .rtkModule = [&rtk = runServices.rtk](SlamDevice& device) -> RtkModule* {
            // The capture binds to the RtkManager itself, not to the runServices parameter, which
            // is gone once this function returns. Capturing runServices by reference would leave
            // the callback dangling.
            return rtk.getRtkModule(SlamRtkDevice(device));
          },
          .isDev = Global::instance().env() == Env::DEV,
      },
      &shareOfRun);
  SlamPages::provide(*context.engine(), *run->pages);
  SlamPages::registerRoute();
  // Has to stay after the last use of run: the move empties the local pointer, and from here the
  // screens own the run that the callbacks above refer to.
  screens.keep(std::move(run));
  return screens;
}

}  // namespace veyrun
