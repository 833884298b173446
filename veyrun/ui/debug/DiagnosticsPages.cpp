/*
 * Builds the controllers behind the diagnostics pages and wires them to the app's services.
 * compose() makes the one object, gives it to the QML engine and registers the routes; a page then
 * calls the method for its controller and passes itself as owner. Apart from the battery view,
 * these methods first ask source() for the dependencies and return null until the scanner services
 * have started, so a page must cope with null. The controllers made here are children of the owner
 * and end with it.
 */
#include "ui/debug/DiagnosticsPages.h"

#include <QPointer>
#include <QQmlContext>
#include <QQmlEngine>
#include <QUrl>

#include "app/Global.h"
#include "channel/ChannelRegistry.h"
#include "route/Navigator.h"
#include "route/Routes.h"
#include "slam/controllers/ConnectionController.h"
#include "slam/controllers/SlamMixin.h"
#include "slam/controllers/SlamRepository.h"
#include "slam/controllers/SlamSeries2nd.h"
#include "slam/helper/CalibrationHelper.h"
#include "slam/helper/SlamDataHelper.h"
#include "slam/models/SlamModelTable.h"
#include "slam/src/protocol/SlamCloudPointDataClient.h"
#include "slam/status_dialog/SlamStatusDialogs.h"
#include "slam/status_dialog/SlamStatusMainController.h"
#include "ui/debug/BatteryStateView.h"
#include "ui/debug/DebugPageController.h"
#include "ui/debug/DebugSlamGen2Controller.h"
#include "ui/debug/SlamTcpPageController.h"
#include "ui/debug/TestCameraController.h"
#include "ui/debug/slam_debug/CameraErrorChecks.h"
#include "ui/debug/slam_debug/CloudPointController.h"
#include "ui/debug/slam_debug/RecordPointPage.h"
#include "ui/debug/slam_debug/SlamCalibController.h"
#include "ui/debug/slam_debug/SlamManageController.h"
#include "ui/debug/slam_debug/TimeSettingsController.h"
#include "ui/settings/rtk/SlamRtkDataPages.h"
#include "ui/slam/SlamPage.h"
#include "ui/slam/SlamPages.h"
#include "ui/slam/WorkScreens.h"
#include "ui/status/SlamFloatingStatus.h"
#include "widgets/dialog/OvDialog.h"
#include "widgets/overlay/ToastService.h"

namespace veyrun {
namespace {

// The work screens' pages, once their composition has given them to the engine.
SlamPages* workPagesOf(const QQmlContext& context) {
  // Null when the context has no engine and also when the engine has no SlamPages yet, so callers
  // test the result at each use.
  return context.engine() ? SlamPages::provided(*context.engine()) : nullptr;
}

// Marks the ownership outright, so that the QML engine's garbage collector never deletes the view;
// its QObject parent, the page, does. Handing the same pointer back lets the factories return the
// call directly.
template <typename T>
T* ownedByItsPage(T* view) {
  QQmlEngine::setObjectOwnership(view, QQmlEngine::CppOwnership);
  return view;
}

// Only the folder of these pages may be pushed by file name.
bool isDiagnosticsPage(const QString& file) {
  // Whole strings are compared, folder included: "slam_debug/TimeSettings.qml" passes,
  // "TimeSettings.qml" does not.
  static const QStringList pages{QStringLiteral("slam_debug/SlamDebug.qml"),
                                 QStringLiteral("slam_debug/SlamCalibration.qml"),
                                 QStringLiteral("slam_debug/TimeSettings.qml"),
                                 QStringLiteral("slam_debug/CloudPointState.qml"),
                                 QStringLiteral("slam_debug/RecordPoint.qml")};
  return pages.contains(file);
}

// The RTK data page of a scanner, as the shell gave it to the page's engine.
std::function<void(SlamDevicePtr)> rtkDataOpener(QObject* owner) {
  // The engine is taken once from the owner and held weakly, as the function may be kept longer
  // than the engine lives. The pages are looked up at each call, so they may be provided after the
  // controller was made. Without engine, pages or scanner the call does nothing.
  return [engine = QPointer<QQmlEngine>(qmlEngine(owner))](const SlamDevicePtr& device) {
    auto* pages = engine ? SlamRtkDataPages::provided(*engine) : nullptr;
    if (pages && device) pages->open(device.get());
  };
}

}  // namespace

DiagnosticsPages::DiagnosticsPages(DepsSource source, QObject* parent)
    : QObject(parent), source(std::move(source)) {}

DiagnosticsPages::~DiagnosticsPages() = default;

void DiagnosticsPages::registerPages() {
  // Paths are relative to the ui folder: "debug/DebugPage.qml" becomes
  // "qrc:/ui/debug/DebugPage.qml".
  const auto page = [](const char* file) {
    return PageSpec{QUrl(QStringLiteral("qrc:/ui/") + QString::fromLatin1(file)), {}};
  };
  Routes::registerPage(QStringLiteral("/debug"), page("debug/DebugPage.qml"));
  Routes::registerPage(QStringLiteral("/testPage"), page("login/TestPage.qml"));
  Routes::registerPage(QStringLiteral("/slamTest"), page("debug/DebugSlamGen2Page.qml"));
  Routes::registerPage(QStringLiteral("/slamTcpCloud"), page("debug/SlamTcpPage.qml"));
  Routes::registerPage(QStringLiteral("/apiTest"), page("debug/TestCameraPage.qml"));
  Routes::registerPage(QStringLiteral("/batteryState"), page("debug/BatteryState.qml"));
}

// The source keeps references to all four arguments, so they must live as long as the returned
// object, which is a child of the navigator.
DiagnosticsPages& DiagnosticsPages::compose(Navigator& navigator, QQmlContext& context,
                                            TimerSource& timers, SlamDataHelper& hub) {
  // A function instead of a ready set of dependencies: it runs anew for each request, so a page
  // that got null before the services started gets its controller on a later call.
  auto* pages = new DiagnosticsPages(
      [&navigator, &timers, &context, &hub]() -> std::optional<DiagnosticsDeps> {
        // The scanner services start after the shell is composed.
        ConnectionController* connection = ConnectionController::installedController();
        if (!connection) return std::nullopt;
        // The designated initialisers must stay in the order in which DiagnosticsDeps declares its
        // members, or this no longer compiles.
        return DiagnosticsDeps{
            .navigator = navigator,
            .dialogs = OvDialog::instance(),
            .toasts = ToastService::instance(),
            .timers = timers,
            .preferences = Global::instance().prefs(),
            .prefixes = slamWifiConfig(),
            .repository = SlamRepository::instance(),
            .connection = *connection,
            .tcpClient = SlamCloudPointDataClient::getInstance(),
            .hub = hub,
            .calibration = &CalibrationHelper::getInstance,
            .networkTime =
                [](std::chrono::milliseconds limit) {
                  return Global::instance().getNetworkTime(limit);
                },
            .statusView = [&timers](std::shared_ptr<SlamDevice> device)
                -> QCoro::Task<std::unique_ptr<QObject>> {
              // The device parameter lives in the coroutine frame and keeps the scanner alive over
              // this await. The captured timers is reached through the closure instead, so the
              // function object has to outlive the running task.
              CalibrationHelper* calibration = co_await CalibrationHelper::getInstance();
              auto* gen2 = dynamic_cast<SlamSeries2nd*>(device.get());
              // Null tells the caller that there is no status view; loadStatus() then leaves the
              // page without one.
              if (!calibration || !gen2) co_return std::unique_ptr<QObject>();
              auto made = std::make_unique<work::SlamStatusMainController>(
                  *gen2, work::statusViewDeps(Global::instance(), timers, ToastService::instance(),
                                              ChannelRegistry::instance(), calibration->tool()));
              // Initialised before it is handed over, so the receiver gets a view that is already
              // started.
              made->onInit();
              co_return std::unique_ptr<QObject>(std::move(made));
            },
            // The work screens' floating status, once their composition has given them to
            // the engine.
            .showFloatingStatus =
                [&context] {
                  WorkScreens* screens =
                      context.engine() ? WorkScreens::provided(*context.engine()) : nullptr;
                  // Does nothing when there are no work screens yet or they have no floating
                  // status.
                  if (SlamFloatingStatus* floating = screens ? screens->floatingStatus() : nullptr)
                    floating->show();
                },
            .registerWorkController =
                [&context](std::shared_ptr<SlamDevice> device) -> std::unique_ptr<QObject> {
              SlamPages* pages = workPagesOf(context);
              // Null when the work pages are not there; the TCP page gets this function and has to
              // allow for that.
              return pages ? pages->registerController(std::move(device)) : nullptr;
            },
            .embedWorkingView = [&context](QObject* owner) -> QObject* {
              SlamPages* pages = workPagesOf(context);
              return pages ? pages->embed(owner) : nullptr;
            },
            .openJobConfig =
                [&context](SlamDevicePtr device) {
                  if (SlamPages* pages = workPagesOf(context))
                    pages->askJobConfig(std::move(device));
                },
        };
      },
      &navigator);
  // The context must already have its engine here. The object is provided before the routes are
  // registered, so no page opened by them finds it missing.
  provide(*context.engine(), *pages);
  registerPages();
  return *pages;
}

DebugPageController* DiagnosticsPages::debugPage(QObject* owner) {
  // This local set ends with the call. The page's own struct takes over the references and copies
  // the functions, so nothing may keep a pointer into deps itself.
  const auto deps = source();
  if (!deps) return nullptr;
  return ownedByItsPage(new DebugPageController(DebugPageDeps{.prefixes = deps->prefixes,
                                                              .preferences = deps->preferences,
                                                              .dialogs = deps->dialogs,
                                                              .connection = deps->connection,
                                                              .repository = deps->repository,
                                                              .navigator = deps->navigator},
                                                owner));
}

DebugSlamGen2Controller* DiagnosticsPages::commandPage(QObject* owner) {
  const auto deps = source();
  if (!deps) return nullptr;
  // The constructor already follows the current scanner, so making a status view may begin before
  // this returns.
  return ownedByItsPage(
      new DebugSlamGen2Controller(DebugSlamGen2Deps{.repository = deps->repository,
                                                    .connection = deps->connection,
                                                    .toasts = deps->toasts,
                                                    .navigator = deps->navigator,
                                                    .statusView = deps->statusView},
                                  owner));
}

SlamManageController* DiagnosticsPages::manageBlock(QObject* owner) {
  const auto deps = source();
  if (!deps) return nullptr;
  // The RTK opener is made per page because it needs the owner's engine; the other dependencies
  // come from compose() as they are.
  return ownedByItsPage(
      new SlamManageController(SlamManageDeps{.repository = deps->repository,
                                              .toasts = deps->toasts,
                                              .navigator = deps->navigator,
                                              .preferences = deps->preferences,
                                              .showFloatingStatus = deps->showFloatingStatus,
                                              .openRtkData = rtkDataOpener(owner),
                                              .openJobConfig = deps->openJobConfig},
                               owner));
}

ErrorStateController* DiagnosticsPages::cameraErrors(QObject* owner) {
  const auto deps = source();
  if (!deps) return nullptr;
  auto* made =
      new ErrorStateController(QStringLiteral("相机异常"), cameraErrorChecks(deps->repository),
                               deps->dialogs, deps->timers, owner);
  // Started here, so the page gets a running controller and needs no start call of its own.
  made->start();
  return ownedByItsPage(made);
}

SlamCalibController* DiagnosticsPages::calibration(QObject* owner) {
  const auto deps = source();
  if (!deps) return nullptr;
  // The helper is passed as a function, not as an object, because getInstance() is asynchronous
  // and has to be awaited by the controller.
  auto* made = new SlamCalibController(SlamCalibDeps{.repository = deps->repository,
                                                     .toasts = deps->toasts,
                                                     .timers = deps->timers,
                                                     .helper = deps->calibration},
                                       owner);
  made->onInit();
  return ownedByItsPage(made);
}

TimeSettingsController* DiagnosticsPages::timeSettings(QObject* owner) {
  const auto deps = source();
  if (!deps) return nullptr;
  // networkTime is also a function: the controller asks when it wants the time and gives its own
  // limit in milliseconds.
  auto* made = new TimeSettingsController(TimeSettingsDeps{.repository = deps->repository,
                                                           .toasts = deps->toasts,
                                                           .timers = deps->timers,
                                                           .networkTime = deps->networkTime},
                                          owner);
  made->onInit();
  return ownedByItsPage(made);
}

CloudPointController* DiagnosticsPages::cloudPoint(QObject* owner) {
  const auto deps = source();
  if (!deps) return nullptr;
  // Takes the scanner that is current at this moment, which may be none; a later change of the
  // current scanner is not passed on from here.
  return ownedByItsPage(
      new CloudPointController(deps->repository.currentDevice(), deps->toasts, owner));
}

RecordPointPage* DiagnosticsPages::recordPoint(QObject* owner) {
  const auto deps = source();
  if (!deps) return nullptr;
  // Bound to the scanner current at the call, as in cloudPoint().
  return ownedByItsPage(new RecordPointPage(deps->repository.currentDevice(), deps->timers,
                                            deps->toasts, deps->dialogs, owner));
}

SlamTcpPageController* DiagnosticsPages::tcpPage(QObject* owner) {
  const auto deps = source();
  if (!deps) return nullptr;
  // Named as a reference so that the lambda below captures the repository itself; capturing deps
  // by reference would leave it dangling once this method returns.
  SlamRepository& repository = deps->repository;
  return ownedByItsPage(new SlamTcpPageController(
      SlamTcpPageDeps{.client = deps->tcpClient,
                      .hub = deps->hub,
                      .makeDevice =
                          [&repository](const BaseSlamDevice& record) {
                            return repository.createController(record);
                          },
                      .registerWorkController = deps->registerWorkController},
      owner));
}

TestCameraController* DiagnosticsPages::cameraTest(QObject* owner) {
  const auto deps = source();
  if (!deps) return nullptr;
  // The mixin is a child of the page, which frees it; the controller is only given a reference and
  // must not delete it.
  auto* made =
      new TestCameraController(*new SlamMixin(deps->repository, owner), deps->toasts, owner);
  return ownedByItsPage(made);
}

// Needs no source(), since its record is a constant, so it works before the scanner services
// start.
BatteryStateView* DiagnosticsPages::batteryView(QObject* owner) {
  return ownedByItsPage(new BatteryStateView(owner));
}

QObject* DiagnosticsPages::workingView(QObject* owner) {
  const auto deps = source();
  // Null if the services have not started, if there is no embed function, or if the work pages are
  // not provided. The ownership of the result is left as embed() set it, unlike for the
  // controllers above.
  return deps && deps->embedWorkingView ? deps->embedWorkingView(owner) : nullptr;
}

void DiagnosticsPages::pushPage(const QString& file) {
  // Another name is dropped without a message. A listed one is appended to the debug folder, so a
  // new page has to be added to that list before it can be pushed here.
  if (!isDiagnosticsPage(file)) return;
  const auto deps = source();
  if (!deps) return;
  deps->navigator.pushPage({QUrl(QStringLiteral("qrc:/ui/debug/") + file), {}});
}

// Takes a route name such as "/batteryState" instead of a file; before the services start it does
// nothing.
void DiagnosticsPages::pushRoute(const QString& name) {
  const auto deps = source();
  if (deps) deps->navigator.pushNamed(name);
}

void DiagnosticsPages::back() {
  const auto deps = source();
  if (deps) deps->navigator.pop();
}

}  // namespace veyrun
