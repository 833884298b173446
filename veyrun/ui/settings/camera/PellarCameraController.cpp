/*
 * Reads and writes one scanner's camera settings and caches the results for its users. Each read
 * waits for the scanner, falls back to a fixed value without an answer, then stores the result
 * through setState, which signals only real changes. Setting the interval ends with such a read.
 */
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

OwnedTask<bool> PellarCameraController::getCameraStatus() {
  bool on = false;
  if (scanner) {
    const auto answer = co_await scanner->getIsCameraOn();
    // No answer, an empty answer and an answer of false all become off.
    on = answer && answer->value_or(false);
  }
  LogUtils::i(pellarCameraTag, QStringLiteral("getCameraStatus"), on);
  // Copied after the wait, so overlapping reads replace their own field and keep each other's.
  auto next = state;
  next.isCameraOn = on;
  setState(next);
  co_return on;
}

OwnedTask<qint64> PellarCameraController::getExposureFreq() {
  // The fallback is a real code, shown as 50Hz, so callers cannot tell it from an answer.
  qint64 code = 1;
  if (scanner) {
    const auto answer = co_await scanner->getExposureFrequency();
    if (answer && answer->has_value()) code = **answer;
  }
  LogUtils::i(pellarCameraTag, QStringLiteral("getExposureFreq"), code);
  auto next = state;
  next.exposureFreq = code;
  setState(next);
  co_return code;
}

OwnedTask<qint64> PellarCameraController::getSupportNoCamera() {
  qint64 value = 0;
  if (scanner) {
    const auto answer = co_await scanner->getOptionalSettings();
    if (answer && answer->has_value()) value = (*answer)->workWithoutCamera.value_or(0);
  }
  LogUtils::i(pellarCameraTag, QStringLiteral("getSupportNoCamera"), value);
  auto next = state;
  next.supportNoCamera = value;
  setState(next);
  co_return value;
}

OwnedTask<double> PellarCameraController::getPhotoInterval() {
  double seconds = 1;
  if (scanner) {
    const auto answer = co_await scanner->getTakePhotoInterval();
    if (answer && answer->has_value()) seconds = **answer;
  }
  LogUtils::i(pellarCameraTag, QStringLiteral("getPhotoInterval"), seconds);
  auto next = state;
  next.photoInterval = seconds;
  setState(next);
  co_return seconds;
}

OwnedTask<bool> PellarCameraController::setPhotoInterval(double seconds) {
  bool written = false;
  if (scanner) {
    const auto answer = co_await scanner->setTakePhotoInterval(seconds);
    written = answer && answer->value_or(false);
  }
  LogUtils::i(pellarCameraTag, QStringLiteral("setPhotoInterval"),
              QStringLiteral("Set interval: %1 %2").arg(seconds).arg(written));
  // Refreshes the cache and signals a change. If a write of 3 succeeds but this read gets no
  // answer, the cache holds 1 while the result is still true.
  const double readBack = co_await getPhotoInterval();
  static_cast<void>(readBack);
  co_return written;
}

}  // namespace veyrun
