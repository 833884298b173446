/*
 * Builds the collaborators of the desktop home page on the first call of state() and hands the
 * finished page to QML. The viewer comes from the supplied function, the remaining parts are owned
 * here or are app-wide singletons, and the page receives them as references or callbacks. Those
 * references set the order: clock, viewer, windows, subscriber and snackbar exist before the page
 * is made, and the page is destroyed before them. Pushed preview payloads take a separate path,
 * straight from the subscription client to the viewer.
 */
#include "ui/home/HomePageServices.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QQmlContext>

#include "app/AppFolders.h"
#include "app/Global.h"
#include "app/WindowCloseGuard.h"
#include "generated/ravlo/CloudEnginManager.h"
#include "route/ControllerRegistry.h"
#include "slam/helper/HttpServerManager.h"
#include "slam/helper/SlamDataHelper.h"
#include "slam/helper/SubscriptionClient.h"
#include "slam/models/SlamModelTable.h"
#include "slam/service/SlamDeviceManager.h"
#include "slam/service/SlamHttp.h"
#include "slam/src/protocol/SlamCloudPointDataClient.h"
#include "ui/home/HomeDesktopPageState.h"
#include "ui/home/MainWindowOnTop.h"
#include "ui/home/PreviewWindow.h"
#include "ui/home/SubscriptionClientSubscriber.h"
#include "ui/home/ToastSnackbar.h"
#include "ui/home/WallClock.h"
#include "utils/Detached.h"
#include "widgets/dialog/OvDialog.h"
#include "widgets/overlay/ToastService.h"

namespace veyrun {
namespace {

Q_LOGGING_CATEGORY(lcHomeServices, "veyrun.home.services")

// The device manager is made by the app's start-up with the live-data ports; the page asks
// for it only once it is shown.
SlamDeviceManager& deviceManager() {
  return SlamDeviceManager::instance(&HttpServerManager::getInstance());
}

NetworkDeviceSource networkDevices() {
  // Both lambdas fetch the device manager when they run, so building this source does not yet
  // touch it.
  return {[] { return NetworkDeviceSource::of(deviceManager()).current(); },
          [](std::function<void(const QList<SlamNetworkDevice>&)> listener) {
            return NetworkDeviceSource::of(deviceManager()).watch(std::move(listener));
          }};
}

}  // namespace

HomePageServices::HomePageServices(QQmlContext& context, SlamDataHelper& hub, TimerSource& timers,
                                   std::function<CloudEnginManager&()> viewer,
                                   HomePageBaseFactory makeBase, QObject* parent)
    : QObject(parent),
      context(context),
      hub(hub),
      timers(timers),
      viewer(std::move(viewer)),
      makeBase(std::move(makeBase)) {}

HomePageServices::~HomePageServices() {
  // The page goes before everything it works with.
  page.reset();
  // The push callback holds a raw viewer pointer, so it is replaced by an empty one before these
  // services are gone. This also runs when state() was never called.
  SubscriptionClient::setPushTarget({});
}

HomeDesktopPageState* HomePageServices::state() {
  // QML may read the property repeatedly, and each read must get the same page. Building again
  // would replace the window, clock and snackbar that the existing page still refers to.
  if (page) return page.get();
  clock = std::make_unique<SystemWallClock>();
  engine = &viewer();
  onTop = std::make_unique<MainWindowOnTop>();
  window = std::make_unique<PreviewWindow>(*engine, *onTop);
  subscriber = std::make_unique<SubscriptionClientSubscriber>();
  // "Internet" mode: what arrives on the preview topics goes to this viewer.
  SubscriptionClient::setPushTarget([viewer = engine](const SlamAlgData& data) {
    // A refused payload is only logged at debug level; the callback returns normally and the next
    // payload is tried afresh.
    if (const auto pushed = viewer->pushData(data); !pushed) {
      qCDebug(lcHomeServices) << "preview payload not shown:" << pushed.error().detail;
    }
  });
  snackbar = std::make_unique<ToastSnackbar>(ToastService::instance());
  // The lambdas below capture this local reference, which binds them to the hub itself and not to
  // this function's frame, so they stay valid after the return.
  SlamDataHelper& hub = this->hub;
  QQmlContext* root = &context;
  page = std::make_unique<HomeDesktopPageState>(
      HomeDesktopPageDeps{
          .home = {.engine = *engine,
                   .window = *window,
                   .appWindow = *onTop,
                   .subscriber = *subscriber,
                   .snackbar = *snackbar,
                   .timers = timers,
                   .clock = *clock,
                   .models = slamConfigs(),
                   .settings = PreviewSettings::defaults()},
          .forwarding = {.client = SlamCloudPointDataClient::getInstance(),
                         .window = PreviewWindowOps::of(*window),
                         .http = SlamHttp::instance(),
                         .snackbar = *snackbar,
                         .toasts = ToastService::instance(),
                         .timers = timers,
                         .onReceivedTcpData =
                             [&hub](SlamDataType type, const QByteArray& payload) {
                               hub.onReceivedTcpData(type, payload);
                             }},
          .devices = networkDevices(),
          .live = {.pointCloudStream = hub.pointCloudStream(),
                   .startHub = [&hub] { detach(hub.init()); }},
          .dialogs = OvDialog::instance(),
          .controllers = ControllerRegistry::instance(),
          .closeGuard = [root] { return WindowCloseGuard::provided(*root->engine()); },
          .exitApp =
              [root](int code) {
                // Looked up at the moment of exit, so a guard provided after the page was built is
                // still found.
                auto* guard = WindowCloseGuard::provided(*root->engine());
                // The guard's confirmExit() takes no code, so it serves only a normal end: 0 with
                // a guard goes through it, while 1, or 0 without a guard, goes to
                // QCoreApplication::exit with its code.
                if (guard && code == 0) {
                  guard->confirmExit();
                } else {
                  QCoreApplication::exit(code);
                }
              },
          .makeBase = makeBase,
      },
      AppFolders::current().executableDir);
  return page.get();
}

}  // namespace veyrun
