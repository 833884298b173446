#include <memory>
#include <optional>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QObject>
#include <QPointer>
#include <QQmlContext>

#include "api/AirportCloudClient.h"
#include "api/HttpManager.h"
#include "app/AppFolders.h"
#include "app/EndSignals.h"
#include "app/Global.h"
#include "app/MainCommon.h"
#include "app/PreferencesLock.h"
#include "app/WindowCloseGuard.h"
#include "channel/ChannelRegistry.h"
#include "common/database/StorageStartup.h"
#include "generated/l10n/MessageSeam.h"
#include "generated/ravlo/CloudEnginManager.h"
#include "kavo/KavoStartup.h"
#include "kavo/generated/AppLocalizationsDelegate.h"
#include "kavo/rtk/device/KavoReceiverFeed.h"
#include "kavo/ui/common/ModalLayer.h"
#include "kavo/ui/coord/GpsStateExt.h"
#include "kavo/ui/file/ProjectExportHelper.h"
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
#include "slam/helper/HttpServerManager.h"
#include "slam/helper/LiveBufferAllocator.h"
#include "slam/helper/PushClient.h"
#include "slam/helper/SlamDataHelper.h"
#include "slam/models/SlamModelTable.h"
#include "slam/service/SlamDeviceManager.h"
#include "slam/src/gcp/GroundControlPointHelper.h"
#include "ui/addDevice/AddDevicePage.h"
#include "ui/bluetooth/KavoDebugPages.h"
#include "ui/bluetooth/SlamBtDebugPages.h"
#include "ui/debug/DiagnosticsPages.h"
#include "ui/debug/log/LogExportHelper.h"
#include "ui/debug/log/LogExportPage.h"
#include "ui/desktop_setting/DesktopPages.h"
#include "ui/dev_upgrade/SlamFirmwarePages.h"
#include "ui/home/DeviceHomeComposition.h"
#include "ui/home/HomePageComposition.h"
#include "ui/home/HostResolver.h"
#include "ui/home/WifiStateHelper.h"
#include "ui/login/AccountPages.h"
#include "ui/my/MyPages.h"
#include "ui/projectList/ProjectPages.h"
#include "ui/settings/SettingsPageComposition.h"
#include "ui/settings/rtk/RtkSettingsPages.h"
#include "ui/slam/WorkScreensStartup.h"
#include "utils/EventBusUtils.h"
#include "utils/location/LocationController.h"
#include "utils/log/LogFileHelper.h"
#include "widgets/dialog/QtTimerSource.h"
#include "widgets/overlay/ToastService.h"

namespace {

// The live-data side cannot see the scanner control layer, so the entry joins them here.
void joinLiveDataToScanners(veyrun::SlamRepository& repository) {
  veyrun::SlamDataHelper::getInstance().setDeviceLookup(
      [](const QString& sn) -> std::optional<veyrun::SlamDataHelper::KnownDevice> {
        const auto device = veyrun::SlamDeviceStore::instance().findDeviceBySn(sn);
        if (!device) return std::nullopt;
        return veyrun::SlamDataHelper::KnownDevice{.type = device->deviceType(),
                                                   .apiAddress = device->ip()};
      });
  const auto followCurrent = [&repository] {
    const auto& device = repository.currentDevice();
    if (!device) {
      veyrun::PushClient::setCurrentDevice(std::nullopt);
      return;
    }
    veyrun::PushClient::setCurrentDevice(
        veyrun::PushDevice{.sn = device->sn.value_or(QString()), .type = device->deviceType()});
  };
  followCurrent();
  QObject::connect(&repository, &veyrun::SlamRepository::currentDeviceChanged, &repository,
                   followCurrent);
}

// The device cloud's client as the start-up makes it, for those composed before it exists.
class LateCloud final : public veyrun::CloudHttpClient {
 public:
  explicit LateCloud(std::optional<veyrun::api::AirportCloudClient>& client) : client(client) {}
  QCoro::Task<veyrun::CloudReply> post(QString path, QVariantMap params) override {
    if (!client) return noClient();
    return client->post(std::move(path), std::move(params));
  }
  QCoro::Task<veyrun::CloudReply> get(QString path, QVariantMap query) override {
    if (!client) return noClient();
    return client->get(std::move(path), std::move(query));
  }

 private:
  static QCoro::Task<veyrun::CloudReply> noClient() {
    co_return veyrun::CloudReply{.isSuccess = false,
                                 .message = QStringLiteral("no cloud client yet"),
                                 .code = 0,
                                 .data = {}};
  }
  std::optional<veyrun::api::AirportCloudClient>& client;
};

// The app's one viewer facade, shared by the desktop home and the work page. Made on first use,
// when the global state that holds its preferences exists.
class AppViewer final : public QObject {
 public:
  explicit AppViewer(QObject* parent) : QObject(parent) {}
  veyrun::CloudEnginManager& engine() {
    if (!made) {
      made = std::make_unique<veyrun::CloudEnginManager>(veyrun::ViewerSettings::defaults(),
                                                         veyrun::Global::instance().prefs());
    }
    return *made;
  }

 private:
  std::unique_ptr<veyrun::CloudEnginManager> made;
};

// The app's one source of network facts, over the platform's Wi-Fi layer and the system
// resolver, receiving the host's Wi-Fi messages; it lives for the rest of the run.
veyrun::WifiStateHelper& installWifiStateHelper(veyrun::WifiControl* wifi) {
  static veyrun::QtHostResolver resolver;
  static veyrun::QtTimerSource timers;
  const QString probeHost =
      veyrun::Global::instance()
          .prefs()
          .text(QString::fromLatin1(veyrun::WifiStateHelper::probeHostKey))
          .value_or(QString::fromLatin1(veyrun::WifiStateHelper::defaultProbeHost));
  veyrun::WifiStateHelper::install(
      std::make_unique<veyrun::WifiStateHelper>(veyrun::WifiStateHelperDeps{
          .wifi = wifi,
          .location = veyrun::LocationController::instance(),
          .resolver = resolver,
          .timers = timers,
          .probeHost = probeHost,
          .post =
              [](std::shared_ptr<const veyrun::BaseEvent> event) {
                veyrun::EventBusUtils::postEvent(std::move(event));
              },
      }));
  auto& helper = veyrun::WifiStateHelper::getInstance();
  helper.receiveHostMessages(veyrun::ChannelRegistry::instance());
  return helper;
}

}  // namespace

int main(int argc, char* argv[]) {
  veyrun::keepFreedHeapTop();
  static const kavo::l10n::AppLocalizationsDelegate moduleDelegate;
  veyrun::l10n::installMessageSeam({kavo::l10n::moduleLoad()}, {&moduleDelegate});
  veyrun::StartupHooks hooks;
  veyrun::StorageStartup::compose(hooks);
  hooks.removeLeftovers = [] {
    veyrun::removeStalePreferencesLock();
    const veyrun::AppFolders& folders = veyrun::AppFolders::current();
    veyrun::LogFileHelper::removeLeftovers(folders.temporary);
    veyrun::LogFileHelper::removeLeftovers(veyrun::LogExportHelper::exportFolder());
    kavo::ProjectExportHelper::removeLeftovers(kavo::ProjectExportSettings::fromAppFolders());
  };
  hooks.loadSlamWifi = [] {
    // A damaged entry is logged and the built-in lists stay.
    (void)veyrun::slamWifiConfig().updateFromLocal(veyrun::Global::instance().prefs());
  };
  hooks.initGcpDb = &veyrun::GroundControlPointHelper::initGcpDb;
  hooks.initFirmwareStore = &veyrun::FirmwareStartup::initStore;
  // The device cloud's client of the known-device store's uploads: made once the application
  // object exists, which owns the cloud client.
  std::optional<veyrun::api::AirportCloudClient> airportCloud;
  std::optional<veyrun::api::AirportCloudClient> quietAirportCloud;
  hooks.startDeviceManager = [&airportCloud, &quietAirportCloud] {
    // The device manager opens the live-data ports through the app's servers.
    auto& devices = veyrun::SlamDeviceManager::instance(&veyrun::HttpServerManager::getInstance());
    devices.init();
    // The platform's Wi-Fi, owned by the application object: its bus connection and watchers
    // must go before Qt does.
    auto* wifi =
        new veyrun::NetworkManagerWifi(QDBusConnection::systemBus(), QCoreApplication::instance());
    const auto airportUrl = [] { return veyrun::Global::instance().airportUrl(); };
    airportCloud.emplace(veyrun::api::HttpManager::getInstance(), airportUrl);
    quietAirportCloud.emplace(veyrun::api::HttpManager::getInstance(), airportUrl,
                              veyrun::api::AirportCloudClient::FailureToasts::silent);
    auto& network = installWifiStateHelper(wifi);
    auto& scanners = veyrun::SlamControlStartup::start(
        devices, *wifi, veyrun::SlamNetworkViews{.state = network, .repository = network},
        *airportCloud, *quietAirportCloud);
    joinLiveDataToScanners(scanners);
    // The releases also load when the device home goes online; the repository's frequency
    // check lets only the first of the two reach the cloud.
    veyrun::FirmwareStartup::updateWhenReady(scanners, veyrun::SlamFirmwareRepo::instance());
  };
  hooks.isInternetConnected = [] {
    const auto* connection = veyrun::ConnectionController::installedController();
    return connection ? std::optional<bool>(connection->online()) : std::nullopt;
  };
  hooks.composeShell = [&quietAirportCloud](veyrun::AppController& app,
                                            veyrun::Navigator& navigator, QQmlContext& context) {
    // An ended login opens the sign-in page; the cloud client outlives the navigator.
    veyrun::api::HttpManager::getInstance().setRoutePusher(
        [shown = QPointer<veyrun::Navigator>(&navigator)](const QString& route) {
          if (shown) shown->pushNamed(route);
        });
    auto& accountPages = veyrun::AccountPages::compose(navigator, context);
    veyrun::MyPages::compose(
        navigator, context, app, accountPages,
        [](QObject& page) { new veyrun::SlamMixin(veyrun::SlamRepository::instance(), &page); },
        [] {
          veyrun::LogExportPage::show(
              {.layer = kavo::ModalLayer::instance(), .toasts = veyrun::ToastService::instance()});
        });
    veyrun::ProjectPages::compose(navigator, context);
    // The service staff's scanner tools; the user page's debug entry pushes "/debug".
    veyrun::DiagnosticsPages::compose(navigator, context);
    // The receiver debug page "/bluetooth", which the diagnostics entry page pushes.
    veyrun::KavoDebugPages::compose(navigator, context);
    veyrun::SlamBtDebugPages::compose(navigator, context);
    veyrun::FirmwareStartup::composeShell(navigator, context);
    veyrun::SlamControlStartup::composeShell(navigator);
    veyrun::composeFirmwarePages(veyrun::ControllerRegistry::instance(), context);
    veyrun::composeDesktopPages(veyrun::ControllerRegistry::instance(), app,
                                veyrun::Global::instance(), context);
    // The device home runs under the desktop console; its cloud client and the work screens'
    // photo status are made by then.
    static veyrun::WorkScreens* workScreens = nullptr;
    static LateCloud deviceCloud(quietAirportCloud);
    static AppViewer* viewer = nullptr;
    const auto appViewer = []() -> veyrun::CloudEnginManager& { return viewer->engine(); };
    veyrun::composeHomePage(context, appViewer,
                            veyrun::deviceHomeBase(deviceCloud, [] { return workScreens; }));
    veyrun::composeDeviceHome(navigator, context);
    veyrun::composeSettingsShell(navigator, context, appViewer);
    veyrun::composeRtkSettingsPages(navigator, context);
    veyrun::composeAddDevicePage(context);
    // The odometry warning hears the RTK module's receiver, which is made with the module later
    // in the shell's composition.
    static kavo::KavoReceiverFeed receiverFeed = kavo::KavoReceiverFeed::ofInstalledRepository();
    workScreens = &veyrun::composeWorkScreens(navigator, context, &kavo::GpsStateExt::displayName,
                                              appViewer, {.receiver = &receiverFeed});
    // Made last: the context's children go in the order they were made, so the viewer outlives
    // the pages' services that draw through it.
    viewer = new AppViewer(&context);
  };
  // SIGTERM, SIGINT and SIGHUP end the app as the exit question's "Confirm" does, unasked: the
  // viewer closes with its LAS file complete and the relay ends.
  hooks.composeExit = [](veyrun::WindowCloseGuard& guard) {
    auto* ending = new veyrun::EndSignals(&guard);
    QObject::connect(ending, &veyrun::EndSignals::received, &guard,
                     &veyrun::WindowCloseGuard::exitWithoutAsking);
  };
  // The RTK module: made with the shell, started after consent.
  kavo::KavoStartup::compose(hooks);
  return veyrun::runApp(argc, argv, veyrun::Flavor::VEYRUN, std::move(hooks));
}
