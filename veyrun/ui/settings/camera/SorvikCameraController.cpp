/*
 * Shows and changes the settings of a scanner's optical and colour cameras. status holds the
 * scanner's last applied answer, and showStatus derives from it the state the page reads. A change
 * goes out through setCameraConfigByType, which does not edit the state itself but reads the
 * configuration again after a successful write. Reads are numbered so that a late answer cannot
 * replace a newer one. The fault check combines the cameras' states in status with a fresh error
 * status.
 */
#include "ui/settings/camera/SorvikCameraController.h"

#include <QLoggingCategory>

#include "slam/controllers/SlamSeries2nd.h"
#include "slam/models/DeviceState.h"
#include "ui/settings/SettingsText.h"
#include "ui/settings/camera/ExposureTable.h"
#include "utils/Detached.h"
#include "utils/log/LogUtils.h"
#include "widgets/overlay/ToastService.h"

namespace veyrun {
namespace {

Q_LOGGING_CATEGORY(lcSorvikCamera, "veyrun.settings.camera")

const QString statusTag = QStringLiteral("settings/camera/getCameraStatus");
const QString writeTag = QStringLiteral("settings/camera/SorvikController");

// The page names a camera by its position: 0 is optical, 1 is colour. Any other position has no
// type, and the callers then do nothing.
std::optional<CameraType> cameraTypeAt(int position) {
  if (position == 0) return CameraType::optical;
  if (position == 1) return CameraType::color;
  return std::nullopt;
}

QString cameraText(const Camera& camera) {
  return QStringLiteral("opt open %1 expos %2 state %3, cor open %4 expos %5 state %6")
      .arg(camera.optCamSet.open)
      .arg(camera.optCamSet.exposure)
      .arg(camera.optCamState.state)
      .arg(camera.corCamSet.open)
      .arg(camera.corCamSet.exposure)
      .arg(camera.corCamState.state);
}

}  // namespace

SorvikCameraController::SorvikCameraController(SlamSeries2nd& device, ToastService& toasts,
                                               QObject* parent)
    : QObject(parent), scanner(&device), toasts(toasts) {
  // The cached information first; without any, every field is 0 and the name empty.
  if (device.camera()) status = *device.camera();
  // Fills the state at once, so the page has values to show before onInit starts the first read.
  showStatus();
}

void SorvikCameraController::setState(State next) {
  if (next == state) return;
  state = next;
  emit stateChanged();
}

void SorvikCameraController::showStatus() {
  State next = state;
  // Exactly 1 counts as on; any other value of open shows the camera as off.
  next.opticalOn = status.optCamSet.open == 1;
  next.colorOn = status.corCamSet.open == 1;
  next.opticalExposure = status.optCamSet.exposure;
  next.colorExposure = status.corCamSet.exposure;
  setState(next);
}

void SorvikCameraController::onInit() {
  qCDebug(lcSorvikCamera) << "onInitCamera";
  refresh();
}

bool SorvikCameraController::showOptical() const {
  return scanner && scanner->deviceType() == SlamDeviceType::sorvik;
}

QString SorvikCameraController::opticalExposureText() const {
  return getExposureValue(state.opticalExposure);
}

QString SorvikCameraController::colorExposureText() const {
  return getExposureValue(state.colorExposure);
}

QStringList SorvikCameraController::exposureChoices() const {
  return tempList();
}

void SorvikCameraController::refresh() {
  detach(getCameraStatus());
}

OwnedTask<> SorvikCameraController::getCameraStatus() {
  if (!scanner) co_return;
  // Taken before the wait, so numbers follow the order of the requests, not of the answers.
  const std::uint64_t number = ++issued;
  const auto answer = co_await scanner->getCameraConfigs();
  if (!answer) {
    LogUtils::i(statusTag, QStringLiteral("getCameraStatus"),
                QStringLiteral("Status, failed: ") + answer.error().detail);
    co_return;
  }
  // An answer without a configuration leaves the page as it was, as a failed read does.
  if (!answer->has_value()) co_return;
  LogUtils::i(statusTag, QStringLiteral("getCameraStatus"),
              QStringLiteral("Status, ") + cameraText(**answer));
  // If read 2 answers before read 1, applied becomes 2 and the answer to read 1 is dropped. A
  // failed read does not raise applied, so an older answer arriving after it can still be used.
  if (number <= applied) co_return;
  applied = number;
  status = **answer;
  showStatus();
}

void SorvikCameraController::setCameraStatus(int camera, bool on) {
  const auto type = cameraTypeAt(camera);
  if (!type) return;
  detach(setCameraConfigByType(*type, CameraControlType::open, on ? 1 : 0));
}

void SorvikCameraController::pickExposure(int camera, const QString& text) {
  const auto type = cameraTypeAt(camera);
  const auto code = exposureCodeOf(text);
  // A reported fault blocks the anti-flicker choice, but setCameraStatus does not test it, so the
  // cameras can still be switched.
  if (!type || !code || state.hasError) return;
  detach(setCameraConfigByType(*type, CameraControlType::exposure, *code));
}

OwnedTask<> SorvikCameraController::setCameraConfigByType(CameraType camera,
                                                          CameraControlType control, int value) {
  if (!scanner) co_return;
  // Uses the state the scanner object already holds, without asking the device first, and refuses
  // before the overlay appears.
  if (scanner->state == DeviceState::Working) {
    toasts.showToast(settingsText("settingPageCameraParamsIsWorking",
                                  "The camera parameters cannot be modified at work."));
    LogUtils::i(writeTag, QStringLiteral("setCameraConfigByType"), "Device working, can't set now");
    co_return;
  }
  BusyHold busy = toasts.holdBusy(*this);
  const auto answer = co_await scanner->setCameraConfigs(camera, control, value);
  const bool written = answer && *answer;
  LogUtils::i(writeTag, QStringLiteral("setCameraConfigByType"),
              QStringLiteral("Set, %1, %2, %3, %4")
                  .arg(written)
                  .arg(cameraTypeText(camera))
                  .arg(static_cast<int>(control) + 1)
                  .arg(value));
  // The overlay covers the write alone; the toast and the following read come after it.
  busy.release();
  if (!written) {
    toasts.showToast(settingsText("operationFailed", "Operation failed!"));
    co_return;
  }
  // Takes the new values from the scanner instead of assuming them. getCameraStatus checks the
  // scanner pointer itself, as it may have gone during the write. The success toast reports the
  // write, so it appears even if this read fails.
  co_await getCameraStatus();
  toasts.showToast(settingsText("operationSucceeded", "Succeed!"));
}

OwnedTask<bool> SorvikCameraController::getCameraHasError() {
  if (!scanner) co_return false;
  const auto read = co_await scanner->getErrorStatus();
  // The answer is discarded because errorStatus() is read from the scanner object below, after its
  // pointer has been checked again.
  static_cast<void>(read);
  if (!scanner) co_return false;
  const auto latest = scanner->errorStatus();
  // Where the page shows only the colour camera, its state alone decides.
  const bool camerasOn =
      showOptical() ? status.optCamState.on && status.corCamState.on : status.corCamState.on;
  // A fault counts only while the required cameras are on. Where both are shown, one camera being
  // off gives false even if the error status lists a camera error. These flags come from the last
  // applied configuration, not from this request.
  const bool found = camerasOn && latest && latest->hasCameraError();
  State next = state;
  next.hasError = found;
  setState(next);
  co_return found;
}

// Returns the texts without the camera-on condition of getCameraHasError, so the list can be
// filled while that one answers false. It is empty when the scanner is gone or has no error
// status.
OwnedTask<QStringList> SorvikCameraController::getCameraErrors() {
  if (!scanner) co_return QStringList();
  const auto read = co_await scanner->getErrorStatus();
  static_cast<void>(read);
  if (!scanner) co_return QStringList();
  const auto latest = scanner->errorStatus();
  QStringList texts = latest ? latest->getCameraErrors() : QStringList();
  LogUtils::i(statusTag, QStringLiteral("getCameraErrors"),
              QStringLiteral("Errors, ") + texts.join(QStringLiteral(", ")));
  co_return texts;
}

}  // namespace veyrun
