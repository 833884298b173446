/*
 * Runs the working view of a scan job: holds what the view shows, sets the viewer's modes, and
 * starts or stops the job through the page controller. initState names the device and goes on to
 * onInit, which shows the area and, after a delay, lets settle line up the viewer's modes with the
 * state. Hiding the app runs onDispose and activating it runs onInit again, so both must bear
 * repeated calls. State changes are made on a copy and passed to setState, which drops an equal
 * one. Marks reported by the scanner arrive in onRecordPoint.
 */
#include "ui/slam/SlamWorkingPageState.h"

#include <QLoggingCategory>

#include "app/Messages.h"
#include "slam/controllers/PellarController.h"
#include "slam/controllers/SlamDialogs.h"
#include "slam/controllers/ToastLayer.h"
#include "ui/slam/WorkPageViewer.h"
#include "ui/slam/control/SlamPageController.h"
#include "ui/slam/control_point/SlamRecordPointControls.h"
#include "utils/Detached.h"

Q_LOGGING_CATEGORY(lcSlamWorkingPage, "veyrun.SlamPage.working")

namespace veyrun {

SlamWorkingPageState::SlamWorkingPageState(SlamWorkingPageDeps deps, QObject* parent)
    : QObject(parent), deps(std::move(deps)) {}

SlamWorkingPageState::~SlamWorkingPageState() {
  // The timer's function and the record point callback both capture this, so neither may stay
  // registered past this point.
  if (settleTimer) deps.timers.cancel(*settleTimer);
  if (deps.setRecordPointCallback) deps.setRecordPointCallback({});
}

void SlamWorkingPageState::setRecordPointControls(SlamRecordPointControls* next) {
  // Null is allowed: each use of controls checks it first.
  controls = next;
}

void SlamWorkingPageState::setState(State next) {
  if (next == state) return;
  state = next;
  emit stateChanged();
}

void SlamWorkingPageState::initState() {
  // A device without a serial number is passed as an empty string.
  if (deps.setDevice) deps.setDevice(deps.page.slamDevice().sn.value_or(QString()));
  onInit();
}

void SlamWorkingPageState::onInit() {
  // onInit runs on each activation, so a hold that is already there is kept instead of taking
  // another.
  if (!awake.isHeld()) awake = deps.keepAwake.hold(QStringLiteral("A scan job is shown"));
  if (deps.setRecordPointCallback) {
    deps.setRecordPointCallback(
        [this](const QMap<QString, QString>& data) { onRecordPoint(data); });
  }
  State next = state;
  next.areaVisible = true;
  setState(next);
  // A second onInit within the delay starts the wait anew, so one settle is pending at most.
  if (settleTimer) deps.timers.cancel(*settleTimer);
  // The viewer's window settles before it is asked for its modes.
  settleTimer = deps.timers.startSingleShot(settleDelay, [this] {
    // The timer has fired, so its handle is dropped first; otherwise the destructor or the next
    // onInit would cancel a timer that is already done.
    settleTimer.reset();
    settle();
  });
}

void SlamWorkingPageState::settle() {
  State next = state;
  next.followMode = deps.viewer.roamingMode() == RoamingMode::follow;
  deps.viewer.setViewDimension(ViewDimension::twoDimensional);
  // The dimension is read back after the request, so the state shows what the viewer really took
  // on.
  next.threeDimensional = deps.viewer.viewDimension() == ViewDimension::threeDimensional;
  setState(next);
}

void SlamWorkingPageState::onDispose() {
  State next = state;
  next.areaVisible = false;
  setState(next);
  // Lets the screen sleep again; the job itself is not touched, and the record point callback
  // stays registered.
  awake.reset();
}

void SlamWorkingPageState::onApplicationStateChanged(Qt::ApplicationState appState) {
  switch (appState) {
    case Qt::ApplicationSuspended:
    case Qt::ApplicationHidden:
      onDispose();
      break;
    case Qt::ApplicationActive:
      onInit();
      break;
    // The app has only lost the focus and may still be visible, so the area and the hold stay.
    case Qt::ApplicationInactive:
      break;
  }
}

void SlamWorkingPageState::leave() {
  State next = state;
  next.areaVisible = false;
  setState(next);
  // While the device is still working the viewer keeps its content; in any other state it is
  // emptied.
  if (deps.page.slamDevice().state != DeviceState::Working) clearViewer();
  dispose();
}

void SlamWorkingPageState::dispose() {
  resetScreenOrientation();
  onDispose();
}

void SlamWorkingPageState::rotate(bool portrait) {
  // The argument is the orientation being left: true turns to landscape and hides the system bars,
  // false goes back to portrait.
  if (!portrait) {
    resetScreenOrientation();
  } else {
    deps.orientation.setEnabledSystemUiOverlays({});
    deps.orientation.setPreferredOrientations(
        {DeviceOrientation::landscapeLeft, DeviceOrientation::landscapeRight});
  }
  // Emitted directly, because no field of State changed and setState would drop the call.
  emit stateChanged();
}

void SlamWorkingPageState::resetScreenOrientation() {
  // Without the isPhone callback, or on a tablet, the orientation and the system bars are left as
  // they are.
  if (!deps.isPhone || !deps.isPhone()) return;
  deps.orientation.setEnabledSystemUiOverlays({SystemUiOverlay::top, SystemUiOverlay::bottom});
  deps.orientation.setPreferredOrientations(
      {DeviceOrientation::portraitUp, DeviceOrientation::portraitDown});
}

void SlamWorkingPageState::clearViewer() {
  deps.viewer.clear();
  emit viewerCleared();
}

void SlamWorkingPageState::startWork() {
  detach(runStart());
}

// Only a PellarController is asked for its remaining photos first; other devices start at once. A
// count of 0 starts too, while a count of 3 opens the dialog, and the job then starts only when
// the operator confirms.
OwnedTask<> SlamWorkingPageState::runStart() {
  auto* pellar = qobject_cast<PellarController*>(&deps.page.slamDevice());
  if (!pellar) {
    startConfirmed();
    co_return;
  }
  const auto remaining = co_await pellar->getRemainPhotoCount();
  if (!remaining) {
    // A start that silently did nothing would leave the operator waiting.
    deps.toasts.showToast(
        Messages::text(QStringLiteral("operationFailed"), QStringLiteral("Operation failed!")));
    co_return;
  }
  qCInfo(lcSlamWorkingPage).noquote() << "startWork: remainCount" << *remaining;
  if (*remaining <= 0) {
    startConfirmed();
    co_return;
  }
  SimpleDialogOptions options;
  options.title =
      Messages::text(QStringLiteral("deviceControlTestStartWork"), QStringLiteral("Start work"));
  options.content =
      Messages::text(QStringLiteral("deviceStatusRemainPhotoCountWarn"),
                     QStringLiteral("There are photos to save, continue to start work?"));
  options.showCancel = true;
  options.onConfirm = bound([this](BaseDialog&) { startConfirmed(); });
  deps.dialogs.showSimpleDialog(DialogType::remainPhotoError, std::move(options));
}

void SlamWorkingPageState::startConfirmed() {
  deps.page.startWork();
  resetPageStatus();
}

void SlamWorkingPageState::resetPageStatus() {
  // The pointer is a parameter, not a capture, because the coroutine keeps its parameters alive
  // after the lambda object is gone. It is checked again inside, and the status returned is
  // dropped.
  if (controls)
    detach([](QPointer<SlamRecordPointControls> target) -> QCoro::Task<> {
      if (target) static_cast<void>(co_await target->getRecordPointStatus());
    }(controls));
}

void SlamWorkingPageState::endWork() {
  SlamDevice& device = deps.page.slamDevice();
  // On this model a job cannot be stopped while the record point mode is on; the operator gets a
  // toast and no dialog.
  if (device.deviceType() == SlamDeviceType::pellar && controls && controls->recordPointMode()) {
    deps.toasts.showToast(Messages::text(QStringLiteral("slamPageControlPointModeStopWork"),
                                         QStringLiteral("Please exit the GCP mode first.")));
    return;
  }
  SimpleDialogOptions options;
  options.title =
      Messages::text(QStringLiteral("slamPageControlStopWork"), QStringLiteral("Stop Work"));
  options.content = Messages::text(QStringLiteral("slamPageControlStopWorkConfirm"),
                                   QStringLiteral("Confirm to stop the device?"));
  options.showCancel = true;
  // The dialog may outlive the page, so the confirmation holds a QPointer, which turns null with
  // the page, and does nothing then.
  options.onConfirm = [page = QPointer<SlamPageController>(&deps.page)](BaseDialog&) {
    if (page) page->stopWork();
  };
  deps.dialogs.showSimpleDialog(DialogType::setCameraParam, std::move(options));
}

void SlamWorkingPageState::switchFollowMode() {
  State next = state;
  next.followMode = !state.followMode;
  // The requested mode is stored without reading it back from the viewer, unlike in settle.
  deps.viewer.setRoamingMode(next.followMode ? RoamingMode::follow : RoamingMode::manual);
  setState(next);
}

void SlamWorkingPageState::setThreeDimensional(bool threeDimensional) {
  deps.viewer.setViewDimension(threeDimensional ? ViewDimension::threeDimensional
                                                : ViewDimension::twoDimensional);
  State next = state;
  next.threeDimensional = threeDimensional;
  setState(next);
}

void SlamWorkingPageState::switchPanel() {
  State next = state;
  next.panelOpen = !state.panelOpen;
  setState(next);
}

// " 7 " gives 7; an absent key, an empty text, "abc" or a number too large for int gives no index.
std::optional<int> SlamWorkingPageState::markIndex(const QMap<QString, QString>& data) {
  const auto found = data.find(QStringLiteral("index"));
  if (found == data.end()) return std::nullopt;
  bool ok = false;
  const int index = found->trimmed().toInt(&ok);
  if (!ok) return std::nullopt;
  return index;
}

void SlamWorkingPageState::onRecordPoint(const QMap<QString, QString>& data) {
  // A callback without a usable index marks nothing: index 0 is a mark the scanner never made.
  if (const auto index = markIndex(data)) {
    deps.viewer.setMarkPoint(*index);
    qCInfo(lcSlamWorkingPage).noquote() << "onRecordPoint: marked" << *index;
  } else {
    qCWarning(lcSlamWorkingPage).noquote() << "onRecordPoint: no usable index in" << data;
  }
  // The controls get the data even when no mark could be set from it.
  if (controls) detach(controls->onRecordPoint(data));
}

}  // namespace veyrun
