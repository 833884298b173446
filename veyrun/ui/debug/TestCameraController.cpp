/*
 * Runs camera calls on the current scanner and shows their outcomes as log lines and two labels. A
 * button press starts a coroutine, which takes the device, awaits its answer and then writes log
 * and labels in one state change. A scanner of another type, or none, skips the device call but
 * still logs an outcome. The close-detection test chains the same calls in sequence.
 */
#include "ui/debug/TestCameraController.h"

#include <QPointer>

#include "slam/controllers/PellarController.h"
#include "slam/controllers/SlamMixin.h"
#include "widgets/overlay/ToastService.h"

namespace veyrun {

TestCameraController::TestCameraController(SlamMixin& scanner, ToastService& toasts,
                                           QObject* parent)
    : QObject(parent), scanner(scanner), toasts(toasts) {}

PellarController* TestCameraController::pellar() const {
  // Null both when there is no current device and when it is of another type.
  return dynamic_cast<PellarController*>(scanner.device().get());
}

void TestCameraController::setState(State next) {
  if (next == state) return;
  state = std::move(next);
  emit changed();
}

void TestCameraController::log(const QString& line, State next) {
  // The line goes into the state passed in, so labels and log change under one signal.
  next.lines.prepend(line);
  setState(std::move(next));
}

void TestCameraController::press(int button) {
  switch (button) {
    case 0:
      static_cast<void>(getDetectState());
      return;
    case 1:
      static_cast<void>(openDetectCamera());
      return;
    case 2:
      static_cast<void>(closeDetectCamera());
      return;
    case 3:
      static_cast<void>(getCameraState());
      return;
    case 4:
      static_cast<void>(openCamera());
      return;
    case 5:
      static_cast<void>(closeCamera());
      return;
    case 6:
    case 7:
      // "测试关闭相机" runs the same sequence as "测试关闭检测".
      static_cast<void>(testCloseDetectCamera());
      return;
    default:
      return;
  }
}

OwnedTask<bool> TestCameraController::getDetectState() {
  std::optional<OptionalSettings> settings;
  // The shared pointer keeps the device alive across the await, even if the current scanner
  // changes meanwhile. The cast below relies on the type check made here, with no suspension
  // between the two.
  if (const std::shared_ptr<SlamDevice> device = scanner.device(); pellar()) {
    auto* controller = static_cast<PellarController*>(device.get());
    const auto read = co_await controller->getOptionalSettings();
    if (read) settings = *read;
  }
  const bool detects = settings && settings->workWithoutCamera == 0;
  // Copied after the await, so lines logged by other calls in the meantime are kept.
  State next = state;
  next.detect = QStringLiteral("获取是否检测相机：") +
                (detects ? QStringLiteral("true") : QStringLiteral("false"));
  log(QStringLiteral("获取可选参数: ") + (settings ? settings->toString() : QStringLiteral("null")),
      std::move(next));
  // The result is the reverse of the label: a value of 0 shows true and returns false, 1 shows
  // false and returns true. Without settings both are false.
  co_return settings && settings->workWithoutCamera == 1;
}

// The prefix is taken by value because it is used after the await, when a caller's temporary would
// be gone.
OwnedTask<bool> TestCameraController::setDetect(qint64 withoutCamera, QString logPrefix) {
  std::optional<bool> result;
  if (const std::shared_ptr<SlamDevice> device = scanner.device(); pellar()) {
    auto* controller = static_cast<PellarController*>(device.get());
    OptionalSettings wanted;
    wanted.workWithoutCamera = withoutCamera;
    const auto written = co_await controller->setOptionalSettings(wanted);
    if (written) result = *written;
  }
  log(logPrefix + (result ? (*result ? QStringLiteral("true") : QStringLiteral("false"))
                          : QStringLiteral("null")));
  // The log tells a missing answer (null) from a refusal (false); the caller gets false for both.
  co_return result.value_or(false);
}

OwnedTask<std::optional<bool>> TestCameraController::getCameraState() {
  std::optional<bool> on;
  if (const std::shared_ptr<SlamDevice> device = scanner.device(); pellar()) {
    const auto read = co_await device->getIsCameraOn();
    if (read) on = *read;
  }
  State next = state;
  next.camera = QStringLiteral("获取相机状态: ") +
                (on.value_or(false) ? QStringLiteral("打开") : QStringLiteral("关闭"));
  // A copy, since log takes its line by reference while next is moved away in the same call.
  const QString line = next.camera;
  log(line, std::move(next));
  // The label shows an unknown state as closed; the returned nullopt still tells them apart.
  co_return on;
}

OwnedTask<> TestCameraController::setCamera(bool on, QString logPrefix) {
  bool done = false;
  if (const std::shared_ptr<SlamDevice> device = scanner.device(); pellar()) {
    auto* controller = static_cast<PellarController*>(device.get());
    const auto set = co_await controller->setCameraStatus(on);
    // A failed call, an empty answer and false all count as failure.
    done = set && set->value_or(false);
  }
  log(logPrefix + (done ? QStringLiteral("操作成功") : QStringLiteral("操作失败")));
}

OwnedTask<> TestCameraController::testCloseDetectCamera() {
  co_await getDetectState();
  const std::optional<bool> on = co_await getCameraState();
  // A camera that is off or unknown ends the test here, with no toast.
  if (!on.value_or(false)) co_return;
  const bool first = co_await closeDetectCamera();
  QString message;
  if (first) {
    // Success needs two accepted writes in a row; the second is sent only after the first returned
    // true.
    const bool second = co_await closeDetectCamera();
    message = second ? QStringLiteral("关闭检测相机成功! 请重启设备")
                     : QStringLiteral("关闭检测相机失败! 请重试");
  } else {
    toasts.showToast(QStringLiteral("关闭失败"));
    message = QStringLiteral("关闭检测相机失败");
  }
  toasts.showToast(message, ToastLength::long_);
  log(message);
}

}  // namespace veyrun
