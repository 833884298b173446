/*
 * Assembles the scanner control part of the app and publishes it through app-wide instances. The
 * constructor first fills control, the context the scanner controllers are built on, and settles
 * which network views to use; start then installs the device store, connection controller,
 * repository, firmware services and calibration helper, with later ones drawing on earlier ones.
 * Services that come late in this order are reached through callbacks that look them up when
 * called. The destructor clears the instances while the members they refer to still exist.
 */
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
#include "utils/EventBusUtils.h"
#include "utils/location/LocationController.h"
#include "widgets/dialog/OvDialog.h"
#include "widgets/overlay/ToastService.h"

namespace veyrun {
namespace {

// The stored preference wins over the built-in default. It is read once, while the uploader is
// constructed, so a later change of the preference does not reach a running uploader.
QString uploadToken() {
  return Global::instance()
      .prefs()
      .text(QString::fromLatin1(SlamControlStartup::uploadTokenKey))
      .value_or(QString::fromLatin1(DeviceInfoUploader::defaultUploadToken));
}

void registerOnEventBus(Receiver& receiver) {
  EventBusUtils::getInstance();
  EventBusUtils::registerReceiver(&receiver);
}

// The checks after a scanner becomes current, on the app's dialogs, overlay and services.
std::unique_ptr<SlamConnectChecks> makeConnectChecks(SlamRepository& repository,
                                                     SlamRepositoryClock& clock, ToastLayer& toasts,
                                                     RtkDeviceSwitch& rtk,
                                                     QPointer<Navigator> navigator) {
  // The callbacks hold the repository by reference, so the checks must not outlive it. The
  // calibration helper is fetched on each call because start installs it only after the
  // repository.
  return std::make_unique<DeviceConnectChecks>(DeviceConnectChecksDeps{
      .currentDevice = [&repository] { return repository.currentDevice(); },
      .clock = clock,
      .toasts = toasts,
      .dialogs = OvDialog::instance(),
      .rtk = &rtk,
      .checkDeviceUpgradeStatus = []() -> QCoro::Task<> {
        // Without an installed firmware repository the check ends at once and does nothing.
        auto* firmware = SlamFirmwareRepo::installed();
        if (firmware) co_await firmware->checkDeviceUpgradeStatus();
      },
      .calibration = [] { return CalibrationHelper::getInstance(); },
      .holdBusy =
          [](const QObject& owner, const QString& text) {
            return ToastService::instance().holdBusy(owner, text);
          },
      .leadToWifiSettings =
          [navigator](const SlamDevicePtr& device) {
            // The QPointer turns null when the navigator is destroyed, so a late call then opens
            // no page.
            if (navigator) {
              Routes::toSettingsPage(*navigator, QVariant::fromValue<QObject*>(device.get()), true);
            }
          },
      .wifiName = [&repository] { return repository.wifiName(); },
  });
}

}  // namespace

// Both views rest on the same WifiControl, and the repository's view also reads the state built
// here.
SlamControlStartup::PlainViews::PlainViews(WifiControl& wifi)
    // Its notices become the app's network-change events.
    : state(&wifi,
            [](std::shared_ptr<const BaseEvent> event) {
              EventBusUtils::postEvent(std::move(event));
            }),
      repository(state, &wifi) {}

// Passing nullopt selects the constructor with the optional parameter, which then builds the plain
// views itself.
SlamControlStartup::SlamControlStartup(Links links) : SlamControlStartup(links, std::nullopt) {}

// The explicit optional is needed: passing network as it stands would select this same constructor
// again and delegate to itself.
SlamControlStartup::SlamControlStartup(Links links, SlamNetworkViews network)
    : SlamControlStartup(links, std::optional<SlamNetworkViews>(network)) {}

// Both other constructors end here. control points at the deviceInfo, toasts and dialogs members,
// so these have to live as long as the controllers that use it. Its firmware field stays null
// until start has the firmware services, and the fields not named keep their defaults, such as the
// platform's time zone.
SlamControlStartup::SlamControlStartup(Links links, std::optional<SlamNetworkViews> network)
    : rtkLink(links.rtk),
      deviceInfo(Global::instance().prefs()),
      toasts(ToastService::instance()),
      dialogs(OvDialog::instance()),
      control{
          .http = SlamHttp::instance(),
          .deviceInfo = deviceInfo,
          .lastPosition = [] { return LocationController::instance().getLocalLastPosition(); },
          .rpcPool = &links.devices,
          .wifi = &links.wifi,
          .toasts = &toasts,
          .dialogs = &dialogs,
          .networkTime =
              [](std::chrono::milliseconds limit) {
                return Global::instance().getNetworkTime(limit);
              },
      },
      table(DatabaseHelper::instance()),
      uploader(deviceInfo, links.cloud, uploadToken()) {
  if (!network) {
    // The views are kept in a member, not in a local, because the services installed by start go
    // on using them after the constructor returns.
    plainViews.emplace(links.wifi);
    network.emplace(
        SlamNetworkViews{.state = plainViews->state, .repository = plainViews->repository});
  }
  // This comes last because start hands out this and references to members, which must all be
  // constructed by then.
  start(links, *network);
}

// The installed services hold callbacks that capture this, as well as references to members.
// Clearing them in the destructor's body lets them go before the members are destroyed.
SlamControlStartup::~SlamControlStartup() {
  // The repository and what reads it go before the connection controller and the store it
  // is made on.
  SlamRepository::install(nullptr);
  SlamFirmwareRepo::install(nullptr);
  CalibrationHelper::install(nullptr);
  ConnectionController::install(nullptr);
  SlamDeviceStore::install(nullptr);
}

SlamRepository& SlamControlStartup::repository() {
  return SlamRepository::instance();
}

// The order matters: the repository takes the store and the connection controller, the firmware
// services take the store and the repository, and the calibration helper looks scanners up in the
// store. A new service belongs after those it takes by reference.
void SlamControlStartup::start(Links links, SlamNetworkViews network) {
  SlamDeviceStore::install(std::make_unique<SlamDeviceStore>(
      table,
      [this](const BaseSlamDevice& record) {
        // The controllers are all built on the one control member, whose firmware field is filled
        // only after the repository is installed.
        return SlamControllerFactory::createController(record, control);
      },
      uploader));
  // The connection controller gets the registration as a function, the same one the repository
  // receives below.
  ConnectionController::install(
      std::make_unique<ConnectionController>(network.state, &registerOnEventBus));
  SlamRepository::install(std::make_unique<SlamRepository>(SlamRepositoryDeps{
      .store = SlamDeviceStore::instance(),
      .devices = links.devices,
      .connection = ConnectionController::instance(),
      .wifi = network.repository,
      .control = control,
      .clock = clock,
      .registerReceiver = &registerOnEventBus,
      .makeChecks =
          [this, navigator = QPointer<Navigator>(&links.navigator)](SlamRepository& repository) {
            // The checks work with this object's clock, toasts and RTK link, so they have to end
            // before it does. The navigator is passed on as a QPointer, so it may go earlier.
            return makeConnectChecks(repository, clock, toasts, rtkLink, navigator);
          },
      // The scanners' Wi-Fi is left alone while a package comes in.
      .isFirmwareDownloading =
          [] {
            // Looked up on each call, since the firmware repository is not yet installed when this
            // callback is made; none installed counts as no download.
            const auto* firmware = SlamFirmwareRepo::installed();
            return firmware && firmware->isFirmwareDownloading();
          },
  }));
  // The controllers' upgrade checks read the firmware repository's releases.
  control.firmware =
      &FirmwareStartup::start(SlamDeviceStore::instance(), SlamRepository::instance(),
                              FirmwareStartup::Links{.cloud = links.quietCloud,
                                                     .timers = links.timers,
                                                     .navigator = links.navigator,
                                                     .keepAwake = links.keepAwake,
                                                     .dialogs = links.firmwareDialogs});
  // The calibration files of the known scanners, from the same device cloud.
  CalibrationHelper::install(std::make_unique<CalibrationHelper>(CalibrationHelperDeps{
      .preferences = Global::instance().prefs(),
      .cloud = links.cloud,
      .deviceTypeOf =
          [](const QString& sn) {
            // A scanner in the store answers with its controller's type; for an unknown one the
            // type is derived from the serial number alone.
            const auto known = SlamDeviceStore::instance().findDeviceBySn(sn);
            return known ? known->deviceType() : getSlamDeviceType(SlamIdentity{.sn = sn});
          },
      .documents = AppFolders::current().documents,
      .webDav = WebDavSettings::fromPreferences(Global::instance().prefs()),
  }));
}

}  // namespace veyrun
