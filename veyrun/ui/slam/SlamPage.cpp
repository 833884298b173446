/*
 * Assembles and runs one work page around a page controller that either this page registers or
 * another screen lends it. compose() builds the fixed parts once; after that each change of the
 * page view goes through followView(), which opens or closes the working view with its
 * record-point controls. The device-info dialog is fetched by a coroutine and runs beside that
 * path. QML reads borrowed pointers from one State value, so owners change first and
 * setState(owned()) publishes them afterwards. The destructor takes the parts down in a fixed
 * order, readers before what they read.
 */
#include "ui/slam/SlamPage.h"

#include <QLoggingCategory>
#include <QQmlEngine>

#include "route/ControllerRegistry.h"
#include "slam/controllers/SlamDevice.h"
#include "ui/slam/RenderModeButtonController.h"
#include "ui/slam/SlamPageView.h"
#include "ui/slam/SlamStatusBarController.h"
#include "ui/slam/SlamViewControlPanelController.h"
#include "ui/slam/SlamWorkingPageState.h"
#include "ui/slam/StaticCountDownSource.h"
#include "ui/slam/control/LogPointCloudDataController.h"
#include "ui/slam/control/SlamPageController.h"
#include "ui/slam/control_point/SlamRecordPointControls.h"
#include "utils/Detached.h"

Q_LOGGING_CATEGORY(lcSlamPageScreen, "veyrun.SlamPage.screen")

namespace veyrun {
namespace {

// One registry name shared by opening, failing, closing and the destructor, so whichever of them
// ends the dialog also drops its log controller.
const QString logControllerName = QStringLiteral("LogPointCloudDataController");

// The registry owns what a factory made; the factory hands over the object made here.
ControllerRegistry::Factory handOver(std::unique_ptr<QObject> object) {
  // A factory kept as a std::function must be copyable, which a lambda holding a unique_ptr is
  // not; the shared_ptr around it makes it so. The object can be handed over once: a second call
  // returns null.
  auto owned = std::make_shared<std::unique_ptr<QObject>>(std::move(object));
  return [owned] { return std::move(*owned); };
}

// Marks an object as owned by C++, so that QML's garbage collector does not delete something a
// unique_ptr or the registry holds. Null passes through unchanged.
template <typename T>
T* cppOwned(T* object) {
  if (object) QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
  return object;
}

}  // namespace

SlamPageController* SlamPage::registerController(SlamDevice& device, SlamPageServices& services) {
  const QString name = QString::fromLatin1(controllerName);
  // A page opened over another one of its kind takes the name: the last page is the one shown.
  services.controllers.remove(name);
  services.controllers.registerFactory(
      name,
      handOver(std::make_unique<SlamPageController>(
          device, SlamPageDeps{.timers = services.timers,
                               .toasts = services.toasts,
                               .deviceTable = services.deviceTable,
                               .dialogs = services.workDialogs,
                               .webDav = services.webDav,
                               .orientedFileRetry = {},
                               .rtk = services.rtkModule ? services.rtkModule(device) : nullptr})));
  // Asking for the entry right away runs the factory, so the controller is in the registry before
  // onInit() and onReady() start it, in that order.
  auto* controller = qobject_cast<SlamPageController*>(services.controllers.findOrCreate(name));
  if (!controller) return nullptr;
  cppOwned(controller);
  controller->onInit();
  controller->onReady();
  return controller;
}

// Relies on the declaration order in the header: `scanner` is initialised before `pageController`,
// whose initialiser dereferences it. The moved-from `device` must not be used there.
SlamPage::SlamPage(std::shared_ptr<SlamDevice> device, SlamPageServices& services, QObject* parent)
    : QObject(parent),
      scanner(std::move(device)),
      services(services),
      pageController(registerController(*scanner, services)) {
  compose();
}

SlamPage::SlamPage(SlamPageController& registered, SlamPageServices& services, QObject* parent)
    : QObject(parent),
      // Not owned: the controller's scanner outlives it, and it outlives this page.
      scanner(std::shared_ptr<SlamDevice>(), &registered.slamDevice()),
      services(services),
      pageController(&registered),
      embedded(true) {
  // `embedded` has to be set by now, because compose() ends in followView(), which reads it to
  // open the working view regardless of the page's state.
  compose();
}

void SlamPage::compose() {
  pageView = std::make_unique<SlamPageView>(*pageController, services.viewer());
  bar = std::make_unique<SlamStatusBarController>(
      *pageController, SlamStatusBarDeps{.fixName = services.fixName,
                                         .back = services.back,
                                         .deviceInfo = bound([this] { openDeviceInfo(); }),
                                         .settingsPage = bound([this] { openSettings(); })});
  countDowns = std::make_unique<StaticCountDownSource>(services.timers);
  viewPanel = std::make_unique<SlamViewControlPanelController>(services.engine());
  renderButton = std::make_unique<RenderModeButtonController>(services.engine());
  for (QObject* part : std::initializer_list<QObject*>{pageView.get(), bar.get(), countDowns.get(),
                                                       viewPanel.get(), renderButton.get()}) {
    cppOwned(part);
  }
  // The signal reports later changes only; the direct call below picks up the state pageView
  // computed in its own constructor, for instance when the page opens on a scanner already at
  // work.
  connect(pageView.get(), &SlamPageView::changed, this, &SlamPage::followView);
  followView();
}

SlamPage::~SlamPage() {
  // Cut first: a viewerCleared during the teardown would refresh pageView, and its `changed` would
  // bring followView() into a half-dismantled page.
  disconnect(pageView.get(), nullptr, this, nullptr);
  if (workingView) workingView->leave();
  // Nothing is told while the page goes; what it shows is gone in any case.
  state = {};
  // Nothing on screen reads them any more, and the scanner they hold may go soon after.
  if (controls) controls->dispose();
  controls.reset();
  workingView.reset();
  status.reset();
  services.controllers.remove(logControllerName);
  // What reads the controller goes before it.
  bar.reset();
  pageView.reset();
  const QString name = QString::fromLatin1(controllerName);
  // Compared by identity, not by name alone. If page B was opened over page A, the name now
  // belongs to B's controller; A's destructor finds a pointer that is not its own and leaves the
  // entry standing.
  if (!embedded && pageController && services.controllers.find(name) == pageController.data()) {
    // Removal closes the controller.
    services.controllers.remove(name);
  }
}

// Needs a living controller. controller() reads the same guarded pointer and gives null once the
// object is gone.
SlamPageController& SlamPage::page() const {
  return *pageController;
}
SlamPageController* SlamPage::controller() const {
  return pageController.data();
}
SlamPageView* SlamPage::view() const {
  return pageView.get();
}
SlamStatusBarController* SlamPage::statusBar() const {
  return bar.get();
}
StaticCountDownSource* SlamPage::staticCountDowns() const {
  return countDowns.get();
}
SlamViewControlPanelController* SlamPage::panel() const {
  return viewPanel.get();
}
RenderModeButtonController* SlamPage::renderMode() const {
  return renderButton.get();
}
QObject* SlamPage::device() const {
  return scanner.get();
}

// Equal states are dropped, so stateChanged fires only when a pointer or the dialog's URL differs.
void SlamPage::setState(State next) {
  if (next == state) return;
  state = std::move(next);
  emit stateChanged();
}

// The three pointers are read from their owners, but the URL has no owner besides the state itself
// and is carried over. Opening and closing the dialog therefore overwrite `statusView` on the
// result.
SlamPage::State SlamPage::owned() const {
  return {.working = workingView.get(),
          .recordPointControls = controls.get(),
          .statusDialog = status.get(),
          .statusView = state.statusView};
}

// Both branches return at once when there is nothing to do, so repeated notifications, such as
// each count-down second, are harmless.
void SlamPage::followView() {
  if (embedded || pageView->showWorkingView()) {
    openWorking();
  } else {
    closeWorking();
  }
}

void SlamPage::openWorking() {
  if (workingView) return;
  // The count-down callback holds this guarded pointer instead of the page, and does nothing once
  // the controller is gone.
  const QPointer<SlamPageController> target = pageController;
  controls = std::make_unique<SlamRecordPointControls>(RecordPointControlsDeps{
      .device = *scanner,
      .timers = services.timers,
      .toasts = services.toastService,
      .dialogs = services.ovDialog,
      .viewer = &services.engine(),
      .onStaticCountDown =
          [target] {
            if (target) target->setStaticCountDownVisible(true);
          },
      .webDav = services.webDav,
      .timings = {},
      .cacheFolder = services.cacheFolder,
  });
  workingView = std::make_unique<SlamWorkingPageState>(SlamWorkingPageDeps{
      .page = *pageController,
      .viewer = services.viewer(),
      .keepAwake = services.keepAwake,
      .orientation = services.orientation,
      .isPhone = services.isPhone,
      .dialogs = services.dialogs,
      .toasts = services.toasts,
      .timers = services.timers,
      .setDevice = services.setHubDevice,
      .setRecordPointCallback = services.setRecordPointCallback,
  });
  cppOwned(controls.get());
  cppOwned(workingView.get());
  workingView->setRecordPointControls(controls.get());
  // Clearing the clouds is not a controller report, so the view must be told. With the scanner
  // idle the refresh turns showWorkingView false, and followView() then closes the very object
  // that sent the signal.
  connect(workingView.get(), &SlamWorkingPageState::viewerCleared, pageView.get(),
          &SlamPageView::refresh);
  // Controls are initialised before the view that was given them, and setState() comes last, so
  // QML is told of the pair only when both are ready.
  controls->initState();
  workingView->initState();
  setState(owned());
}

// Can run inside a signal of the working view itself, through viewerCleared, which is a further
// reason to defer the deletion. release() empties both owners before owned() reads them, so QML is
// given null while the objects still exist.
void SlamPage::closeWorking() {
  if (!workingView) return;
  controls->dispose();
  workingView->dispose();
  // Deleted a turn later: the view's items may still read them while they go.
  workingView.release()->deleteLater();
  controls.release()->deleteLater();
  setState(owned());
}

void SlamPage::onApplicationStateChanged(Qt::ApplicationState state) {
  if (workingView) workingView->onApplicationStateChanged(state);
}

void SlamPage::openSettings() {
  if (services.openSettingsPage) services.openSettingsPage(*scanner);
}

void SlamPage::openDeviceInfo() {
  // `status` is set only after the dialog has been made; `openingStatus` covers the wait before
  // that, so a second press does not start a second dialog.
  if (status || openingStatus || !services.openStatusDialog) return;
  detach(runOpenDeviceInfo());
}

OwnedTask<> SlamPage::runOpenDeviceInfo() {
  openingStatus = true;
  const bool logNeeded = services.isLogNeeded && services.isLogNeeded();
  // Clears an entry left under this name before the new factory is registered.
  services.controllers.remove(logControllerName);
  services.controllers.registerFactory(
      logControllerName, handOver(std::make_unique<LogPointCloudDataController>(logNeeded)));
  QPointer<LogPointCloudDataController> log = qobject_cast<LogPointCloudDataController*>(
      services.controllers.findOrCreate(logControllerName));
  // The switch callback may be called long after this point, so it takes its own copy of the
  // setter and a guarded pointer to the log controller, and nothing of the page.
  auto setLog = services.setLogNeeded;
  auto opened = co_await services.openStatusDialog(QPointer<SlamDevice>(scanner.get()), logNeeded,
                                                   [setLog, log](bool needed) {
                                                     if (setLog) setLog(needed);
                                                     if (log) log->setIsLogNeeded(needed);
                                                   });
  openingStatus = false;
  if (!opened || !opened->controller) {
    qCWarning(lcSlamPageScreen) << "no status dialog for" << scanner->sn.value_or(QString());
    // Without a dialog nobody would call closeDeviceInfo(), so the log controller registered above
    // is removed here.
    services.controllers.remove(logControllerName);
    co_return;
  }
  status = std::move(opened->controller);
  cppOwned(status.get());
  // The controller is known only as a QObject, as its class depends on the scanner's model, so
  // signal and slot are matched by name at run time. A renamed closeRequested() or
  // closeDeviceInfo() would still compile but no longer connect.
  connect(status.get(), SIGNAL(closeRequested()), this, SLOT(closeDeviceInfo()));
  State next = owned();
  // Pointer and URL go out in a single setState(), so QML does not see a dialog controller without
  // its file.
  next.statusView = opened->view;
  setState(std::move(next));
}

// Drops scheme and leading slashes: qrc:/ui/slam/A.qml has the path /ui/slam/A.qml and gives
// ui/slam/A.qml. With no dialog the URL is empty, and so is the result.
QString SlamPage::statusDialogPath() const {
  QString path = state.statusView.path();
  while (path.startsWith(QLatin1Char('/'))) path.remove(0, 1);
  return path;
}

void SlamPage::closeDeviceInfo() {
  if (!status) return;
  // Deleted a turn later: the dialog's items may still read it while they go.
  status.release()->deleteLater();
  services.controllers.remove(logControllerName);
  State next = owned();
  next.statusView.clear();
  setState(std::move(next));
}

}  // namespace veyrun
