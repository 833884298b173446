#include "slam/controllers/SlamControlStartup.h"

#include <memory>

#include <QPointer>

#include "app/AppFolders.h"
#include "app/Global.h"
#include "common/database/DatabaseDeviceTable.h"
#include "common/database/DatabaseHelper.h"
#include "route/Navigator.h"
#include "route/Routes.h"
#include "slam/controllers/CloudHttpClient.h"
#include "slam/controllers/ConnectionController.h"
#include "slam/controllers/DeviceConnectChecks.h"
#include "slam/controllers/DeviceInfoList.h"
#include "slam/controllers/DeviceInfoUploader.h"
#include "slam/controllers/ServiceToastLayer.h"
#include "slam/controllers/SlamControlContext.h"
#include "slam/controllers/SlamControllerFactory.h"
#include "slam/controllers/SlamDeviceStore.h"
#include "slam/controllers/SlamDialogs.h"
#include "slam/controllers/SlamRepository.h"
#include "slam/controllers/SystemRepositoryClock.h"
#include "slam/controllers/SystemRepositoryWifi.h"
#include "slam/controllers/SystemWifiState.h"
#include "slam/firmware/FirmwareStartup.h"
#include "slam/firmware/SlamFirmwareRepo.h"
#include "slam/helper/CalibrationHelper.h"
#include "slam/models/SlamModelTable.h"
#include "slam/service/SlamDeviceManager.h"
#include "slam/service/SlamHttp.h"
#include "slam/src/rtk/RtkLinkSwitch.h"
#include "slam/src/rtk/RtkManager.h"
#include "utils/EventBusUtils.h"
#include "utils/location/LocationController.h"
#include "widgets/dialog/OvDialog.h"
#include "widgets/overlay/ToastService.h"

namespace veyrun {
namespace {

QString uploadToken() {
  return Global::instance()
      .prefs()
      .text(QString::fromLatin1(SlamControlStartup::uploadTokenKey))
      .value_or(QString::fromLatin1(DeviceInfoUploader::defaultUploadToken));
}

QPointer<Navigator>& shellNavigator() {
  static QPointer<Navigator> navigator;
  return navigator;
}

// The checks after a scanner becomes current, on the app's dialogs, overlay and services.
std::unique_ptr<SlamConnectChecks> makeConnectChecks(SlamRepository& repository,
                                                     SlamRepositoryClock& clock,
                                                     ToastLayer& toasts) {
  // The datagram link follows every scanner that becomes current, for the rest of the run.
  static RtkLinkSwitch rtkLink(RtkManager::instance());
  return std::make_unique<DeviceConnectChecks>(DeviceConnectChecksDeps{
      .currentDevice = [&repository] { return repository.currentDevice(); },
      .clock = clock,
      .toasts = toasts,
      .dialogs = OvDialog::instance(),
      .rtk = &rtkLink,
      .checkDeviceUpgradeStatus = []() -> QCoro::Task<> {
        auto* firmware = SlamFirmwareRepo::installed();
        if (firmware) co_await firmware->checkDeviceUpgradeStatus();
      },
      .calibration = [] { return CalibrationHelper::getInstance(); },
      .holdBusy =
          [](const QObject& owner, const QString& text) {
            return ToastService::instance().holdBusy(owner, text);
          },
      .leadToWifiSettings =
          [](const SlamDevicePtr& device) {
            if (shellNavigator()) {
              Routes::toSettingsPage(*shellNavigator(), QVariant::fromValue<QObject*>(device.get()),
                                     true);
            }
          },
      .wifiName = [&repository] { return repository.wifiName(); },
  });
}

}  // namespace

void SlamControlStartup::composeShell(Navigator& navigator) {
  shellNavigator() = &navigator;
}

SlamRepository& SlamControlStartup::start(SlamDeviceManager& devices, WifiControl& wifi,
                                          CloudHttpClient& cloud, CloudHttpClient& quietCloud) {
  // One network view: its notices become the app's network-change events.
  static SystemWifiState wifiState(&wifi, [](std::shared_ptr<const BaseEvent> event) {
    EventBusUtils::postEvent(std::move(event));
  });
  static SystemRepositoryWifi repositoryWifi(wifiState, &wifi);
  return start(devices, wifi, SlamNetworkViews{.state = wifiState, .repository = repositoryWifi},
               cloud, quietCloud);
}

SlamRepository& SlamControlStartup::start(SlamDeviceManager& devices, WifiControl& wifi,
                                          SlamNetworkViews network, CloudHttpClient& cloud,
                                          CloudHttpClient& quietCloud) {
  // Everything below lives for the whole run, like the singletons it joins.
  static DeviceInfoList deviceInfo(Global::instance().prefs());
  static ServiceToastLayer toasts(ToastService::instance());
  static OvDialogSlamDialogs dialogs(OvDialog::instance());
  static SlamControlContext control{
      .http = SlamHttp::instance(),
      .deviceInfo = deviceInfo,
      .lastPosition = [] { return LocationController::instance().getLocalLastPosition(); },
      .rpcPool = &devices,
      .wifi = &wifi,
      .toasts = &toasts,
      .dialogs = &dialogs,
      .networkTime =
          [](std::chrono::milliseconds limit) { return Global::instance().getNetworkTime(limit); },
  };
  static DatabaseDeviceTable table(DatabaseHelper::instance());
  static DeviceInfoUploader uploader(deviceInfo, cloud, uploadToken());
  SlamDeviceStore::install(std::make_unique<SlamDeviceStore>(
      table,
      [](const BaseSlamDevice& record) {
        return SlamControllerFactory::createController(record, control);
      },
      uploader));

  ConnectionController::install(
      std::make_unique<ConnectionController>(network.state, [](Receiver& receiver) {
        EventBusUtils::getInstance();
        EventBusUtils::registerReceiver(&receiver);
      }));
  static SystemRepositoryClock clock;
  SlamRepository::install(std::make_unique<SlamRepository>(SlamRepositoryDeps{
      .store = SlamDeviceStore::instance(),
      .devices = devices,
      .connection = ConnectionController::instance(),
      .wifi = network.repository,
      .control = control,
      .clock = clock,
      .registerReceiver =
          [](Receiver& receiver) {
            EventBusUtils::getInstance();
            EventBusUtils::registerReceiver(&receiver);
          },
      .makeChecks =
          [](SlamRepository& repository) { return makeConnectChecks(repository, clock, toasts); },
      // The scanners' Wi-Fi is left alone while a package comes in.
      .isFirmwareDownloading =
          [] {
            const auto* firmware = SlamFirmwareRepo::installed();
            return firmware && firmware->isFirmwareDownloading();
          },
  }));
  // The controllers' upgrade checks read the firmware repository's releases.
  control.firmware =
      &FirmwareStartup::start(SlamDeviceStore::instance(), SlamRepository::instance(), quietCloud);
  // The calibration files of the known scanners, from the same device cloud.
  CalibrationHelper::install(std::make_unique<CalibrationHelper>(CalibrationHelperDeps{
      .preferences = Global::instance().prefs(),
      .cloud = cloud,
      .deviceTypeOf =
          [](const QString& sn) {
            const auto known = SlamDeviceStore::instance().findDeviceBySn(sn);
            return known ? known->deviceType() : getSlamDeviceType(SlamIdentity{.sn = sn});
          },
      .documents = AppFolders::current().documents,
      .webDav = WebDavSettings::fromPreferences(Global::instance().prefs()),
  }));
  return SlamRepository::instance();
}

}  // namespace veyrun
