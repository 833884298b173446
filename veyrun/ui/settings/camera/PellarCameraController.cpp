#include "ui/settings/camera/PellarCameraController.h"

#include "slam/controllers/PellarController.h"
#include "utils/log/LogUtils.h"

namespace veyrun {
namespace {

const QString pellarCameraTag = QStringLiteral("PellarCameraController");

}  // namespace

PellarCameraController::PellarCameraController(PellarController& device, QObject* parent)
    : QObject(parent), scanner(&device) {}

void PellarCameraController::setState(SlamCameraState next) {
  if (next == state) return;
  state = next;
  emit cameraStateChanged();
}

QCoro::Task<bool> PellarCameraController::getCameraStatus() {
  QPointer<PellarCameraController> self(this);
  bool on = false;
  if (scanner) {
    const auto answer = co_await scanner->getIsCameraOn();
    if (!self) co_return false;
    on = answer && answer->value_or(false);
  }
  LogUtils::i(pellarCameraTag, QStringLiteral("getCameraStatus"), on);
  auto next = state;
  next.isCameraOn = on;
  setState(next);
  co_return on;
}

QCoro::Task<qint64> PellarCameraController::getExposureFreq() {
  QPointer<PellarCameraController> self(this);
  qint64 code = 1;
  if (scanner) {
    const auto answer = co_await scanner->getExposureFrequency();
    if (!self) co_return code;
    if (answer && answer->has_value()) code = **answer;
  }
  LogUtils::i(pellarCameraTag, QStringLiteral("getExposureFreq"), code);
  auto next = state;
  next.exposureFreq = code;
  setState(next);
  co_return code;
}

QCoro::Task<qint64> PellarCameraController::getSupportNoCamera() {
  QPointer<PellarCameraController> self(this);
  qint64 value = 0;
  if (scanner) {
    const auto answer = co_await scanner->getOptionalSettings();
    if (!self) co_return value;
    if (answer && answer->has_value()) value = (*answer)->workWithoutCamera.value_or(0);
  }
  LogUtils::i(pellarCameraTag, QStringLiteral("getSupportNoCamera"), value);
  auto next = state;
  next.supportNoCamera = value;
  setState(next);
  co_return value;
}

QCoro::Task<double> PellarCameraController::getPhotoInterval() {
  QPointer<PellarCameraController> self(this);
  double seconds = 1;
  if (scanner) {
    const auto answer = co_await scanner->getTakePhotoInterval();
    if (!self) co_return seconds;
    if (answer && answer->has_value()) seconds = **answer;
  }
  LogUtils::i(pellarCameraTag, QStringLiteral("getPhotoInterval"), seconds);
  auto next = state;
  next.photoInterval = seconds;
  setState(next);
  co_return seconds;
}

QCoro::Task<bool> PellarCameraController::setPhotoInterval(double seconds) {
  QPointer<PellarCameraController> self(this);
  bool written = false;
  if (scanner) {
    const auto answer = co_await scanner->setTakePhotoInterval(seconds);
    if (!self) co_return false;
    written = answer && answer->value_or(false);
  }
  LogUtils::i(pellarCameraTag, QStringLiteral("setPhotoInterval"),
              QStringLiteral("Set interval: %1 %2").arg(seconds).arg(written));
  const double readBack = co_await getPhotoInterval();
  static_cast<void>(readBack);
  co_return written;
}

}  // namespace veyrun
