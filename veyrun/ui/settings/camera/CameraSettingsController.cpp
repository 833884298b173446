/*
 * Loads a scanner's camera settings for a page and writes the user's changes back. The state holds
 * two copies: origin is what the scanner was last known to hold, edit is what the controls show.
 * load fills both; a successful interval or anti-flicker write updates both, while the on/off
 * switch moves edit alone and leaves origin's flag for the next load. Changes go through setState,
 * which compares, refreshes the stepper and emits stateChanged. The writes are coroutines that
 * copy the state only after their waits, so a change made meanwhile is kept.
 */
#include "ui/settings/camera/CameraSettingsController.h"

#include <algorithm>
#include <cmath>

#include "route/ControllerRegistry.h"
#include "slam/controllers/PellarController.h"
#include "ui/settings/SettingsText.h"
#include "ui/settings/camera/ExposureTable.h"
#include "ui/settings/camera/PellarCameraController.h"
#include "utils/Detached.h"
#include "utils/log/LogUtils.h"
#include "widgets/NumberStepController.h"
#include "widgets/dialog/OvDialog.h"
#include "widgets/overlay/ToastService.h"
#include "widgets/slam/ErrorStateController.h"

namespace veyrun {
namespace {

const QString cameraPageTag = QStringLiteral("CameraSettings");

// What the stepper can show: a scanner's value off the range or the grid would let it step
// past its bounds, which it recognises only at exactly 0.5 and 5.
double onStepperGrid(double seconds) {
  // NaN would pass through std::clamp and std::round unchanged, so it is caught first; infinities
  // end at the minimum too.
  if (!std::isfinite(seconds)) return NumberStepController::minimum;
  // A reading of 7.2 is cut to 5 and one of 0.1 raised to 0.5 before rounding, so rounding sees no
  // value outside the range.
  const double clamped =
      std::clamp(seconds, NumberStepController::minimum, NumberStepController::maximum);
  return std::round(clamped / NumberStepController::step) * NumberStepController::step;
}

}  // namespace

CameraSettingsController::CameraSettingsController(CameraSettingsDeps deps,
                                                   PellarController& device, QObject* parent)
    : QObject(parent), deps(deps), device(&device) {
  // Gives the page a stepper before the load has answered. It stays disabled, because isCameraOn
  // starts as false in both copies.
  rebuildStepper();
}

CameraSettingsController::~CameraSettingsController() {
  // The timer's callback captures this, so it must not outlive the object. An interval still
  // waiting in the debounce is dropped, not written.
  if (debounce) deps.timers.cancel(*debounce);
}

void CameraSettingsController::onInit() {
  detach(load());
}

void CameraSettingsController::setState(State next) {
  if (next == state) return;
  // Compared before the assignment below, which would hide the change from not loaded to loaded.
  const bool loadedNow = next.isLoaded && !state.isLoaded;
  state = next;
  // The indicator is made once, at the first successful load, and kept through later ones. The
  // state is assigned before start because detectCameraError answers false until isLoaded is set.
  if (loadedNow && !indicator) {
    indicator =
        new ErrorStateController(settingsText("deviceInfoErrorCameraHasError", "Camera Error,"),
                                 {.detect = [this] { return detectCameraError(); },
                                  .errors = [this] { return cameraErrors(); }},
                                 deps.dialogs, deps.timers, this);
    indicator->start();
  }
  // Done before the signal, so listeners find the stepper already matching the new state.
  updateStepperEnabled();
  emit stateChanged();
}

// qobject_cast gives null for an entry of another type, so callers test the result: load treats
// null as a failed load, writePhotoInterval as a failed write.
PellarCameraController* CameraSettingsController::camera() const {
  return qobject_cast<PellarCameraController*>(
      deps.controllers.find(QString::fromLatin1(PellarCameraController::registryName)));
}

// A later load that fails sets isLoaded back to false; the indicator object then still exists but
// is withheld from the page.
ErrorStateController* CameraSettingsController::errorState() const {
  return state.isLoaded ? indicator : nullptr;
}

bool CameraSettingsController::showExposure() const {
  return device && device->versions() && device->versions()->supportExposureParams();
}

QString CameraSettingsController::exposureText() const {
  return getExposureValue(state.edit.exposureFreq);
}

QStringList CameraSettingsController::exposureChoices() const {
  return tempList();
}

// A camera fault takes precedence over a failed load. The second text is also returned when
// nothing is wrong, which does no harm as long as showNotice decides whether it is shown.
QString CameraSettingsController::noticeText() const {
  if (state.cameraHasError) {
    return settingsText("deviceInfoErrorCameraHasErrorCantModify",
                        "The camera is abnormal, the parameters cannot be modified temporarily.");
  }
  return settingsText(
      "deviceInfoErrorCameraStateErrorCantModify",
      "Failed to obtain camera status, the parameters cannot be modified temporarily.");
}

// Collects the answers in a local copy and publishes them together at the end, so the page does
// not show a half-read state. A scanner with its camera off still counts as loaded; its
// anti-flicker code and interval are then not read and keep their previous values.
OwnedTask<> CameraSettingsController::load() {
  BusyHold busy = deps.toasts.holdBusy(*this);
  State next = state;
  bool loaded = false;
  auto* shared = camera();
  if (device && shared) {
    // The registered controller can be destroyed during any wait below, so the guard is tested
    // before the raw pointer is used again. If it goes after the version answer, the load ends
    // without touching the state.
    QPointer<PellarCameraController> cameraGuard(shared);
    const auto version = co_await device->getVersion();
    if (version && cameraGuard) {
      next.origin.isCameraOn = co_await shared->getCameraStatus();
      if (!cameraGuard) co_return;
      next.origin.supportNoCamera = co_await shared->getSupportNoCamera();
      if (!cameraGuard) co_return;
      if (next.origin.isCameraOn) {
        next.origin.exposureFreq = co_await shared->getExposureFreq();
        if (!cameraGuard) co_return;
        // origin keeps the value fitted to the stepper, not the raw reading, so onStep later
        // compares the stepper's numbers with one from the same grid.
        next.origin.photoInterval = onStepperGrid(co_await shared->getPhotoInterval());
      }
      loaded = true;
    } else if (!version) {
      LogUtils::e(cameraPageTag, QStringLiteral("init"),
                  QStringLiteral("Error init camera state: ") + version.error().detail);
    }
  }
  if (loaded) {
    // The camera is off and the scanner is not set to work without it, so the user is asked to
    // restart the device.
    if (!next.origin.isCameraOn && next.origin.supportNoCamera == 0) {
      deps.toasts.showToast(settingsText("settingsPageDeviceCameraParamsNeedCheck",
                                         "Please restart the device to check the camera status."));
    }
  } else {
    next.origin.isCameraOn = false;
    next.origin.supportNoCamera = 0;
    deps.toasts.showToast(
        settingsText("pellarCameraStateLoadedError", "Failed to obtain camera status"));
  }
  next.isLoaded = loaded;
  busy.release();
  // edit starts equal to origin again, which discards whatever the controls showed before.
  next.edit.copy(next.origin);
  setState(next);
  // Must follow setState, since the stepper takes its starting number from state.edit.
  rebuildStepper();
}

void CameraSettingsController::rebuildStepper() {
  State next = state;
  // deleteLater keeps the old stepper alive until control returns to the event loop, so the page
  // can let go of it on stateChanged. It also keeps its address occupied: the new pointer
  // therefore differs, and setState sees a change.
  if (next.stepper) next.stepper->deleteLater();
  auto* step = new NumberStepController(
      NumberStepController::format(onStepperGrid(state.edit.photoInterval)), false,
      settingsText("settingPageCameraParamsIntervalOpenCamera", "Please turn on the camera first."),
      this);
  connect(step, &NumberStepController::changed, this, &CameraSettingsController::onStep);
  const auto rangeToast = [this] {
    deps.toasts.hideToast();
    deps.toasts.showToast(settingsText("settingPageCameraParamsIntervalValid",
                                       "Photo interval value range: 0.5~5 s/pcs"));
  };
  connect(step, &NumberStepController::reachedMin, this, rangeToast);
  connect(step, &NumberStepController::reachedMax, this, rangeToast);
  connect(step, &NumberStepController::tip, this,
          [this](const QString& text) { deps.toasts.showToast(text); });
  next.stepper = step;
  setState(next);
}

void CameraSettingsController::updateStepperEnabled() {
  if (!state.stepper) return;
  // Both copies must say on. After the user switches the camera on, edit is true but origin stays
  // false, so the stepper remains disabled until a load finds the camera on; switching off
  // disables it at once through edit.
  state.stepper->setEnabled(state.edit.isCameraOn && state.origin.isCameraOn &&
                            !state.cameraHasError);
}

void CameraSettingsController::onStep(double seconds) {
  // One request carries the last value of a burst.
  pendingInterval = seconds;
  // Each step restarts the 500 ms wait: 2.5 and then 3 arriving 200 ms apart give one write of 3,
  // 500 ms after the second.
  if (debounce) deps.timers.cancel(*debounce);
  debounce = deps.timers.startSingleShot(intervalDebounce, [this] {
    // The timer has fired, so its handle is dropped; otherwise the next step or the destructor
    // would cancel a finished timer.
    debounce.reset();
    // A burst that ends where it began needs no request: from 2 up to 2.5 and back to 2 writes
    // nothing.
    if (pendingInterval == state.origin.photoInterval) return;
    detach(writePhotoInterval(pendingInterval));
  });
}

// A missing camera controller leaves written false and so takes the same path as a refused write.
OwnedTask<> CameraSettingsController::writePhotoInterval(double seconds) {
  auto* shared = camera();
  BusyHold busy = deps.toasts.holdBusy(*this);
  bool written = false;
  if (shared) {
    written = co_await shared->setPhotoInterval(seconds);
  }
  State next = state;
  if (written) {
    next.edit.photoInterval = seconds;
    next.origin.photoInterval = seconds;
    LogUtils::i(cameraPageTag, QStringLiteral("setPhotoInterval"),
                QStringLiteral("Success to %1").arg(seconds));
  } else {
    // onStep does not touch edit, so this may change nothing; it is the rebuilt stepper at the end
    // that replaces the refused number on the page.
    next.edit.photoInterval = next.origin.photoInterval;
    deps.toasts.showToast(
        settingsText("settingPageCameraParamsIntervalFailed", "Failed to set photo interval."));
    LogUtils::e(cameraPageTag, QStringLiteral("setPhotoInterval"),
                QStringLiteral("Fail %1").arg(seconds));
  }
  busy.release();
  setState(next);
  // The stepper starts again from what the scanner holds.
  if (!written) rebuildStepper();
}

void CameraSettingsController::setCameraOn(bool on) {
  // Before a successful load the switch has no scanner value to start from, so taps are ignored.
  if (!state.isLoaded) return;
  detach(handleSetCameraStatus(on));
}

OwnedTask<> CameraSettingsController::handleSetCameraStatus(bool on) {
  if (!device) co_return;
  const auto work = co_await device->getWorkStatus();
  // The answer itself is not used. The check below reads device->state as it stands after the
  // request, so a failed request leaves the decision to the last known state.
  static_cast<void>(work);
  if (!device) co_return;
  if (device->state == DeviceState::Working) {
    deps.toasts.showToast(settingsText("settingPageCameraParamsIsWorking",
                                       "The camera parameters cannot be modified at work."));
    co_return;
  }
  LogUtils::i(cameraPageTag, QStringLiteral("handleSetCameraStatus"),
              QStringLiteral("From: %1 To: %2, origin:%3")
                  .arg(state.edit.isCameraOn)
                  .arg(on)
                  .arg(state.origin.isCameraOn));
  // A tap towards the value already shown opens no dialog.
  if (on == state.edit.isCameraOn) co_return;
  SimpleDialogOptions options;
  options.title = settingsText("settingPageCameraParamsSetting", "Camera Parameters");
  options.content =
      on ? settingsText("settingPageCameraParamsNeedRestart",
                        "You may need to restart your device for the changes to take effect, "
                        "continue the operation?")
         : settingsText("settingPageCameraParamsOffWarn",
                        "Confirm and the camera will be shut down, you will not be able to "
                        "change other camera parameters, continue the operation?");
  options.showCancel = true;
  // Nothing is written until the user confirms; isCameraOn reads edit, so until then the switch's
  // value stays as it was.
  options.onConfirm = bound([this, on](BaseDialog&) { detach(confirmSetCameraStatus(on)); });
  static_cast<void>(deps.dialogs.showSimpleDialog(
      on ? DialogType::setCameraOffToOn : DialogType::setCameraOnToOff, std::move(options)));
}

OwnedTask<> CameraSettingsController::confirmSetCameraStatus(bool on) {
  // Held to the end of the function, so the overlay covers both writes.
  const BusyHold busy = deps.toasts.holdBusy(*this);
  // Each sequence stops at its first failing step: going on would leave a scanner with its
  // camera off that will not work without it.
  bool done = false;
  // The order keeps the sequence from leaving the camera off with the work-without-camera option
  // at 0. Switching on starts the camera before clearing the option; switching off sets the option
  // to 1 before stopping the camera.
  if (on) {
    done = co_await setCameraState(true);
    if (done) done = co_await setSupportNoCamera(false);
  } else {
    done = co_await setSupportNoCamera(true);
    if (done) done = co_await setCameraState(false);
  }
  if (!done) {
    LogUtils::e(cameraPageTag, QStringLiteral("confirmSetCameraStatus"),
                QStringLiteral("Fail, reason: camera %1, camera on %2")
                    .arg(on ? QStringLiteral("on") : QStringLiteral("off"))
                    .arg(state.edit.isCameraOn));
    // setCameraState shows no toast of its own, so this one reports its failure;
    // setSupportNoCamera has already shown the same text.
    deps.toasts.showToast(settingsText("operationFailed", "Operation failed!"));
  }
}

OwnedTask<bool> CameraSettingsController::setCameraState(bool on) {
  if (!device) co_return false;
  const auto answer = co_await device->setCameraStatus(on);
  // No answer, an answer without a value and an answer of false all count as not written.
  const bool written = answer && answer->value_or(false);
  State next = state;
  if (written) {
    // origin.isCameraOn is left alone, so showCameraContent keeps following the last load rather
    // than this write.
    next.edit.isCameraOn = on;
    LogUtils::i(cameraPageTag, QStringLiteral("setCameraState"), on);
  } else {
    // The write did not happen: the switch keeps what the scanner still holds.
    LogUtils::e(
        cameraPageTag, QStringLiteral("setCameraState"),
        QStringLiteral("Failed ") + (answer ? QStringLiteral("refused") : answer.error().detail));
  }
  setState(next);
  co_return written;
}

OwnedTask<bool> CameraSettingsController::setSupportNoCamera(bool on) {
  if (!device) co_return false;
  OptionalSettings settings;
  settings.workWithoutCamera = on ? 1 : 0;
  const auto answer = co_await device->setOptionalSettings(settings);
  if (!device) co_return false;
  const bool written = answer && answer->value_or(false);
  // The read-back is for the log, where -1 stands for a missing value; the write's own answer
  // decides the result.
  const auto readBack = co_await device->getOptionalSettings();
  if (readBack && readBack->has_value()) {
    LogUtils::i(
        cameraPageTag, QStringLiteral("Optional settings"),
        QStringLiteral("workWithoutCamera %1").arg((*readBack)->workWithoutCamera.value_or(-1)));
  }
  State next = state;
  if (written) {
    // Unlike the camera switch, this option is updated in both copies as soon as the write
    // succeeds.
    next.origin.supportNoCamera = on ? 1 : 0;
    next.edit.supportNoCamera = on ? 1 : 0;
    LogUtils::i(cameraPageTag, QStringLiteral("setSupportNoCamera"), on);
  } else {
    next.edit.supportNoCamera = next.origin.supportNoCamera;
    deps.toasts.showToast(settingsText("operationFailed", "Operation failed!"));
    LogUtils::e(cameraPageTag, QStringLiteral("setSupportNoCamera"), on);
  }
  setState(next);
  co_return written;
}

void CameraSettingsController::pickExposure(const QString& text) {
  // A stored code without text selects nothing; that confirm writes nothing.
  const auto code = exposureCodeOf(text);
  // A fault blocks the write here as well as through canPickExposure. "60Hz" arrives as code 2,
  // while a text outside the table has no code.
  if (!code || state.cameraHasError) return;
  detach(setExposureParam(*code));
}

OwnedTask<> CameraSettingsController::setExposureParam(int code) {
  if (!device) co_return;
  BusyHold busy = deps.toasts.holdBusy(*this);
  const auto answer = co_await device->setExposureFrequency(code);
  State next = state;
  if (answer && *answer) {
    next.origin.exposureFreq = code;
    next.edit.exposureFreq = code;
    LogUtils::i(cameraPageTag, QStringLiteral("setExposureParam"),
                QStringLiteral("Success, ") + getExposureValue(code));
  } else {
    // exposureText reads edit, so the page goes on showing the code last known to be on the
    // scanner.
    next.edit.exposureFreq = next.origin.exposureFreq;
    LogUtils::e(cameraPageTag, QStringLiteral("setExposureParam"), code);
    deps.toasts.showToast(settingsText("operationFailed", "Operation failed!"));
  }
  busy.release();
  setState(next);
}

OwnedTask<bool> CameraSettingsController::detectCameraError() {
  if (!state.isLoaded || !device) co_return false;
  // This request and the next are made for what they leave in the device: version() and
  // errorStatus() are read afterwards, and the returned answers are discarded.
  const auto version = co_await device->getVersion();
  if (!device) co_return false;
  const auto status = co_await device->getErrorStatus();
  static_cast<void>(status);
  if (!device) co_return false;
  const auto main = device->version();
  bool found = false;
  // With the camera off, version 1445 gives no fault whatever the error status says, while 1446 is
  // judged by it. An unknown version is judged by it too.
  if (!main || state.origin.isCameraOn || *main > lastVersionWithoutOffFaults) {
    const auto latest = device->errorStatus();
    found = latest && latest->hasCameraError();
  }
  static_cast<void>(version);
  LogUtils::i(
      QStringLiteral("settings/pellar"), QStringLiteral("ErrorState/detect"),
      QStringLiteral("Error state: ") + (found ? QStringLiteral("true") : QStringLiteral("false")));
  if (found != state.cameraHasError) {
    State next = state;
    next.cameraHasError = found;
    // Raising the flag disables the stepper, makes pickExposure refuse and switches the notice to
    // the fault text.
    setState(next);
  }
  co_return state.cameraHasError;
}

// Asks for the error status again before reading the texts. The version and camera rule of
// detectCameraError is not applied here, so the list may hold texts while that one answers false.
OwnedTask<QStringList> CameraSettingsController::cameraErrors() {
  if (!device) co_return QStringList();
  const auto status = co_await device->getErrorStatus();
  static_cast<void>(status);
  if (!device) co_return QStringList();
  const auto latest = device->errorStatus();
  QStringList texts = latest ? latest->getCameraErrors() : QStringList();
  LogUtils::i(QStringLiteral("settings/pellar"), QStringLiteral("ErrorState/getErrors"),
              QStringLiteral("Error state: ") + texts.join(QStringLiteral(", ")));
  co_return texts;
}

}  // namespace veyrun
