/*
 * Builds the app's object graph and hands each page the services it needs. The VeyrunComposition
 * constructor makes the shared clients and composes the pages while no device layer exists.
 * startDevices adds that layer later, so callbacks made earlier look for it at each call and
 * answer nothing until it is there. Within the layer, the network facts are installed before the
 * scanner side that reads them and removed after it. A change of the current scanner travels from
 * the repository to the push client, whose callback fetches the scanner through currentScanner.
 */
#include "VeyrunComposition.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QPointer>
#include <QQmlContext>

#include "api/HttpManager.h"
#include "app/Global.h"
#include "app/WindowCloseGuard.h"
#include "channel/ChannelRegistry.h"
#include "kavo/ui/common/ModalLayer.h"
#include "kavo/ui/coord/GpsStateExt.h"
#include "route/ControllerRegistry.h"
#include "route/Navigator.h"
#include "slam/controllers/ConnectionController.h"
#include "slam/controllers/NetworkManagerWifi.h"
#include "slam/controllers/SlamControlStartup.h"
#include "slam/controllers/SlamDeviceStore.h"
#include "slam/controllers/SlamMixin.h"
#include "slam/controllers/SlamRepository.h"
#include "slam/firmware/FirmwareStartup.h"
#include "slam/firmware/SlamFirmwareRepo.h"
#include "slam/helper/CalibrationHelper.h"
#include "slam/helper/HttpServerManager.h"
#include "slam/helper/PushClient.h"
#include "slam/helper/SlamDataHelper.h"
#include "slam/service/SlamDeviceManager.h"
#include "slam/src/protocol/SlamCloudPointDataClient.h"
#include "ui/addDevice/AddDevicePage.h"
#include "ui/bluetooth/KavoDebugPages.h"
#include "ui/bluetooth/SlamBtDebugPages.h"
#include "ui/debug/DiagnosticsPages.h"
#include "ui/debug/log/LogExportPage.h"
#include "ui/desktop_setting/DesktopPages.h"
#include "ui/dev_upgrade/SlamFirmwarePages.h"
#include "ui/home/DeviceHomeComposition.h"
#include "ui/home/HomePageComposition.h"
#include "ui/home/WifiStateHelper.h"
#include "ui/login/AccountPages.h"
#include "ui/my/MyPages.h"
#include "ui/projectList/ProjectPages.h"
#include "ui/settings/SettingsPageComposition.h"
#include "ui/settings/rtk/RtkSettingsPages.h"
#include "ui/slam/WorkScreensStartup.h"
#include "utils/EventBusUtils.h"
#include "utils/location/LocationController.h"
#include "widgets/overlay/ToastService.h"

namespace veyrun {
namespace {

// Handed to the cloud clients as a function, not as a value, so an address changed in the global
// state reaches their next request without the clients being made again.
QString airportUrl() {
  return Global::instance().airportUrl();
}

// The live-data side cannot see the scanner control layer: the entry joins them.
std::optional<SlamDataHelper::KnownDevice> knownScanner(const QString& sn) {
  const auto device = SlamDeviceStore::instance().findDeviceBySn(sn);
  // An unknown serial number yields nullopt rather than a KnownDevice with blank fields.
  if (!device) return std::nullopt;
  return SlamDataHelper::KnownDevice{.type = device->deviceType(), .apiAddress = device->ip()};
}

// The device manager opens the live-data ports through the app's servers.
SlamDeviceManager& startedDeviceManager() {
  // Runs as the first member initialiser of DeviceLayer, so the manager has been through init()
  // before the Wi-Fi, network and scanner members after it are made.
  auto& devices = SlamDeviceManager::instance(&HttpServerManager::getInstance());
  devices.init();
  return devices;
}

}  // namespace

CloudEnginManager& AppViewer::engine() {
  // Made by the first call and kept; later calls return the same object, so the reference stays
  // good for as long as this AppViewer lives.
  if (!made) made.emplace(ViewerSettings::defaults(), Global::instance().prefs());
  return *made;
}

DeviceLayer::NetworkInstallation::NetworkInstallation(NetworkManagerWifi& wifi, Links links) {
  // The default applies only when the preferences return no value for the key. The host is read
  // here once and passed on as plain text.
  const QString probeHost = Global::instance()
                                .prefs()
                                .text(QString::fromLatin1(WifiStateHelper::probeHostKey))
                                .value_or(QString::fromLatin1(WifiStateHelper::defaultProbeHost));
  // The unique_ptr hands the helper over to the static slot, so this struct keeps no member for
  // it. The Wi-Fi object, the resolver and the timers are only borrowed and must outlive the
  // helper.
  WifiStateHelper::install(std::make_unique<WifiStateHelper>(WifiStateHelperDeps{
      .wifi = &wifi,
      .location = LocationController::instance(),
      .resolver = links.resolver,
      .timers = links.timers,
      .probeHost = probeHost,
      .post =
          [](std::shared_ptr<const BaseEvent> event) {
            EventBusUtils::postEvent(std::move(event));
          },
  }));
  // Has to follow install, because it works on the instance that was just put in place.
  WifiStateHelper::getInstance().receiveHostMessages(ChannelRegistry::instance());
}

DeviceLayer::NetworkInstallation::~NetworkInstallation() {
  // Members are destroyed in reverse order of declaration, so the scanner layer, declared after
  // this one, is already gone when the helper is taken away.
  WifiStateHelper::install(nullptr);
}

// What the scanner layer installed reads the network facts, which go after it.
DeviceLayer::DeviceLayer(Links links)
    : devices(startedDeviceManager()),
      wifi(*new NetworkManagerWifi(QDBusConnection::systemBus(), QCoreApplication::instance())),
      networkInstalled(wifi, links),
      scanners(SlamControlStartup::Links{.devices = devices,
                                         .wifi = wifi,
                                         .cloud = links.cloud,
                                         .quietCloud = links.quietCloud,
                                         .timers = links.timers,
                                         .rtk = links.rtk,
                                         .navigator = links.navigator,
                                         .keepAwake = links.keepAwake,
                                         .firmwareDialogs = links.firmwareDialogs},
               SlamNetworkViews{.state = WifiStateHelper::getInstance(),
                                .repository = WifiStateHelper::getInstance()}) {
  SlamRepository& repository = scanners.repository();
  // The repository is sender and context in one, so the connection ends with it. links is a
  // parameter and dies with the constructor, but its push member is a reference: &links.push is
  // the address of the client itself and stays valid. The composition declares that client before
  // the device layer and so destroys it later.
  QObject::connect(&repository, &SlamRepository::currentDeviceChanged, &repository,
                   [push = &links.push] { push->currentDeviceChanged(); });
  // The releases also load when the device home goes online; the repository's frequency
  // check lets only the first of the two reach the cloud.
  FirmwareStartup::updateWhenReady(repository, SlamFirmwareRepo::instance());
}

std::optional<PushDevice> DeviceLayer::currentScanner() const {
  const auto& device = SlamRepository::instance().currentDevice();
  if (!device) return std::nullopt;
  // A current device without a serial number still counts as a scanner and is reported with an
  // empty sn; only the lack of a current device gives nullopt.
  return PushDevice{.sn = device->sn.value_or(QString()), .type = device->deviceType()};
}

// The members are built in the order the header declares them. The callback given to push reads
// devices, which is declared last, so it must not be called while the members are still being
// built; afterwards it answers nullopt until startDevices has filled the optional. The callbacks
// of hub and appViewer use push and viewer, which are both declared before their users.
VeyrunComposition::VeyrunComposition(ShellParts parts)
    : shell(parts),
      rtk(parts.timers, RtkLinkSettings{}, [] { return QDateTime::currentDateTime(); }),
      push([this] { return devices ? devices->currentScanner() : std::nullopt; }),
      airportCloud(api::HttpManager::getInstance(), &airportUrl),
      quietAirportCloud(api::HttpManager::getInstance(), &airportUrl,
                        api::AirportCloudClient::FailureToasts::silent),
      hub(HttpServerManager::getInstance(), SlamCloudPointDataClient::getInstance(),
          SlamDataHelper::Deps{
              .findDevice = &knownScanner,
              .publish = [this](const SlamAlgData& data) { push.publishData(data); },
              .startPublisher = [this] { return push.init(); }}),
      appViewer([this]() -> CloudEnginManager& { return viewer.engine(); }),
      kavo(parts.app, parts.navigator, parts.context, parts.timers),
      receiverFeed(kavo::KavoReceiverFeed::ofInstalledRepository()),
      workScreens(composeWorkScreens(parts.navigator, parts.context,
                                     {.timers = parts.timers, .rtk = rtk, .keepAwake = keepAwake},
                                     hub, &kavo::GpsStateExt::displayName, appViewer,
                                     {.receiver = &receiverFeed})) {
  Navigator& navigator = parts.navigator;
  QQmlContext& context = parts.context;
  // An ended login opens the sign-in page; the cloud client outlives the navigator.
  api::HttpManager::getInstance().setRoutePusher(
      [shown = QPointer<Navigator>(&navigator)](const QString& route) {
        // The QPointer turns null when the navigator is destroyed, so a login that ends during
        // shutdown opens nothing instead of reaching a dead object.
        if (shown) shown->pushNamed(route);
      });
  TimerSource& timers = parts.timers;
  // Comes before the user pages, which take the result as an argument.
  auto& accountPages = AccountPages::compose(navigator, context, timers);
  MyPages::compose(
      navigator, context, timers, parts.app, accountPages,
      [](QObject& page) { new SlamMixin(SlamRepository::instance(), &page); },
      [] {
        // The modal layer and the toast service are looked up when the export page is opened, not
        // while the pages are composed.
        LogExportPage::show(
            {.layer = kavo::ModalLayer::instance(), .toasts = ToastService::instance()});
      });
  ProjectPages::compose(navigator, context, timers);
  // The service staff's scanner tools; the user page's debug entry pushes "/debug".
  DiagnosticsPages::compose(navigator, context, timers, hub);
  // The receiver debug page "/bluetooth", which the diagnostics entry page pushes.
  KavoDebugPages::compose(navigator, context, timers);
  SlamBtDebugPages::compose(navigator, context, timers);
  // startDevices hands this same dialog layer to the scanner side, so both work on one set of
  // dialogs.
  FirmwareStartup::composeShell(context, firmwareDialogs);
  composeFirmwarePages(ControllerRegistry::instance(), context, timers, keepAwake);
  composeDesktopPages(ControllerRegistry::instance(), parts.app, Global::instance(), context);
  // The device home runs under the desktop console.
  composeHomePage(
      context, hub, timers, appViewer,
      deviceHomeBase(quietAirportCloud, timers, [screens = &workScreens] { return screens; }));
  composeDeviceHome(navigator, context, timers);
  // Takes the same appViewer function as the work screens and the home page: whichever calls it
  // first makes the engine, and the others share it.
  composeSettingsShell(navigator, context, timers, rtk, appViewer);
  composeRtkSettingsPages(navigator, context, timers);
  composeAddDevicePage(context, timers, []() -> QCoro::Task<std::optional<QString>> {
    // Asked for at each call, because the helper is installed only along with the device layer.
    // Before startDevices the page gets no network name rather than an error.
    WifiStateHelper* helper = WifiStateHelper::installed();
    if (!helper) co_return std::nullopt;
    co_return co_await helper->wifiName();
  });
  QObject::connect(&endSignals, &EndSignals::received, &parts.closeGuard,
                   &WindowCloseGuard::exitWithoutAsking);
}

ShellHooks VeyrunComposition::shellHooks() {
  return ShellHooks{.initKavo = [this](bool isTest) { kavo.start(isTest); },
                    .isInternetConnected = []() -> std::optional<bool> {
                      // The answer has three states: nullopt while no connection controller is
                      // installed, then true or false. "Not known yet" thus stays apart from
                      // "offline".
                      const auto* connection = ConnectionController::installedController();
                      return connection ? std::optional<bool>(connection->online()) : std::nullopt;
                    }};
}

void VeyrunComposition::startDevices() {
  // emplace destroys a layer already held before it builds the next, so a second call would tear
  // down the running scanners. While the constructor runs, devices holds no value yet: a scanner
  // change signalled in that time finds nullopt in the push callback, which the call after this
  // one makes good. The links refer to members declared before devices, so they outlive the layer.
  devices.emplace(DeviceLayer::Links{.cloud = airportCloud,
                                     .quietCloud = quietAirportCloud,
                                     .resolver = resolver,
                                     .timers = shell.timers,
                                     .rtk = rtk,
                                     .navigator = shell.navigator,
                                     .push = push,
                                     .keepAwake = keepAwake,
                                     .firmwareDialogs = firmwareDialogs});
  // Read once the layer is in place: its own start may already have made a scanner current.
  push.currentDeviceChanged();
}

}  // namespace veyrun
