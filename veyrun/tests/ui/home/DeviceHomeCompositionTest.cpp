// The device grid as the app composes it: `composeDeviceHome` over the run's installed store,
// repository, connection controller, location service, dialog queue and toasts, the app's
// controller registry and a real navigator whose "/slam" builder takes the scanner.
#include <QQmlContext>
#include <QQmlEngine>

#include "DeviceEntryFixture.h"
#include "route/ControllerRegistry.h"
#include "route/Navigator.h"
#include "route/Routes.h"
#include "ui/home/DeviceHomeComposition.h"
#include "ui/home/DeviceHomePages.h"
#include "ui/home/HomePageState.h"
#include "ui/home/SlamDevicePageController.h"
#include "utils/AppInstance.h"
#include "widgets/dialog/QtTimerSource.h"
#include "widgets/overlay/ToastService.h"

namespace veyrun {
namespace {

using namespace std::chrono_literals;
using test::otherSerial;
using test::waitUntil;

class DeviceHomeCompositionTest : public test::DeviceEntryFixture {
 protected:
  void SetUp() override {
    DeviceEntryFixture::SetUp();
    if (HasFatalFailure()) return;
    // The run's services, as main installs them.
    installedRepository = repository.get();
    installedConnection = connection.get();
    SlamDeviceStore::install(std::move(store));
    ConnectionController::install(std::move(connection));
    SlamRepository::install(std::move(repository));
    Routes::registerArgumentPage(
        QStringLiteral("/slam"), [](const QVariant& argument) -> std::optional<PageSpec> {
          if (!qobject_cast<SlamDevice*>(argument.value<QObject*>())) return std::nullopt;
          return PageSpec{QUrl(QStringLiteral("qrc:/slam.qml")), {{"device", argument}}};
        });
  }
  void TearDown() override {
    home.reset();
    ControllerRegistry::instance().clear();
    Routes::clearRegistrations();
    SlamRepository::install(nullptr);
    ConnectionController::install(nullptr);
    SlamDeviceStore::install(nullptr);
    DeviceEntryFixture::TearDown();
  }

  SlamRepository* installedRepository = nullptr;
  ConnectionController* installedConnection = nullptr;
  test::ManualTimerSource overlayTimers;
  ToastService overlay{overlayTimers};
  AppInstance<LocationController>::Scope locationScope{location};
  AppInstance<OvDialog>::Scope dialogScope{dialogs};
  AppInstance<ToastService>::Scope overlayScope{overlay};
  std::unique_ptr<HomePageState> home;
};

TEST_F(DeviceHomeCompositionTest, anEntryOfTheComposedGridOpensItsScannerThroughTheNavigator) {
  // A desktop without a position source: the press still goes through.
  platform.serviceOn = false;
  home = std::make_unique<HomePageState>(ControllerRegistry::instance(), [this] {
    return std::make_unique<SlamDevicePageController>(SlamDevicePageDeps{
        .repository = *installedRepository,
        .connection = *installedConnection,
        .cloud = cloud,
        .location = location,
        .timers = clock,
        .installationId = [] { return std::optional<QString>(); },
        .currentUser = [] { return std::optional<User>(); },
        .setUser = [](User) {},
        .updateFirmware = [] {},
        .calibration = {},
        .setRemainPhotoCountCallback = {},
        .showPhotoStatus = [] {},
        .removePhotoStatus = [] {},
        .publishRemainPhotoCount = [](int) {},
    });
  });
  home->initState({});
  ASSERT_NO_FATAL_FAILURE(connectDevice(*other));

  // The app's one timer source, which the entries' press throttle runs on.
  QtTimerSource runTimers;
  Navigator navigator;
  QQmlEngine engine;
  composeDeviceHome(navigator, *engine.rootContext(), runTimers);
  ASSERT_TRUE(Routes::route(QString::fromLatin1(DeviceHomeView::routeName)).has_value());
  auto* pages = DeviceHomePages::provided(engine);
  ASSERT_NE(pages, nullptr);
  QObject page;
  DeviceHomeView* view = pages->view(&page);
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->devices().size(), 2);
  SlamItemController* opened = view->itemFor(other.get());
  SlamItemController* neighbour = view->itemFor(first.get());
  ASSERT_TRUE(opened && neighbour);

  opened->press();
  // The throttle is the run's: the neighbour's press right after is refused.
  neighbour->press();
  ASSERT_TRUE(waitUntil([&] { return navigator.routes().size() == 1; }, test::longWait));
  EXPECT_FALSE(neighbour->isChecking());
  EXPECT_EQ(navigator.routes().back().page.properties.value("device").value<QObject*>(),
            other.get());
  EXPECT_EQ(installedRepository->currentDevice(), other);
  EXPECT_TRUE(waitUntil([&] { return !opened->isChecking(); }));
  EXPECT_TRUE(second.requestsTo("/slam/get_error_status").size() >= 1u);
  EXPECT_TRUE(emulator.requestsTo("/slam/get_work_status").empty());
}

}  // namespace
}  // namespace veyrun
