/*
 * Shows and changes the calibration of the current scanner through coroutines that share one
 * pattern: get the scanner and serial, wait for the helper, do the work, then publish a changed
 * copy of the state. Device and cloud versions sit in one State, and setState signals only a real
 * difference. The download and the write also hold the busy indicator and report their outcome as
 * a toast.
 */
#include "ui/debug/slam_debug/SlamCalibController.h"

#include <memory>

#include <QPointer>

#include "app/Messages.h"
#include "app/UncaughtErrors.h"
#include "slam/controllers/SlamRepository.h"
#include "slam/helper/CalibrationHelper.h"
#include "widgets/overlay/ToastService.h"

namespace veyrun {
namespace {

// For example, operation "getCalibState", code 3 and detail "timeout" give "getCalibState:
// calibration error 3 timeout".
QString calibErrorText(const QString& operation, const Error<CalibErrorCode>& error) {
  return operation + QStringLiteral(": calibration error ") +
         QString::number(static_cast<int>(error.code)) + QStringLiteral(" ") + error.detail;
}

}  // namespace

SlamCalibController::SlamCalibController(SlamCalibDeps deps, QObject* parent)
    : QObject(parent), deps(std::move(deps)) {
  // Read through this because the parameter has been moved from. The serial is fixed here, while
  // the operations look up the current scanner anew each time.
  const SlamDevicePtr& device = this->deps.repository.currentDevice();
  if (device) shownSerial = device->sn.value_or(QString());
}

QString SlamCalibController::deviceVersionText() const {
  return QStringLiteral("设备标定版本: ") + state.deviceVersion;
}

QString SlamCalibController::cloudVersionText() const {
  return QStringLiteral("云端标定版本: ") +
         (state.cloudVersion.isEmpty() ? QStringLiteral("无") : state.cloudVersion);
}

void SlamCalibController::setState(State next) {
  if (next == state) return;
  state = std::move(next);
  emit changed();
}

void SlamCalibController::onInit() {
  static_cast<void>(getCalibState());
  static_cast<void>(getLocalCalibState());
}

// A scanner without a serial number counts as none, since the cache and the download are keyed by
// the serial.
std::optional<std::pair<SlamDevicePtr, QString>> SlamCalibController::target() {
  const SlamDevicePtr device = deps.repository.currentDevice();
  const QString serial = device ? device->sn.value_or(QString()) : QString();
  if (serial.isEmpty()) {
    deps.toasts.showToast(QStringLiteral("未获取设备SN"));
    return std::nullopt;
  }
  return std::make_pair(device, serial);
}

OwnedTask<> SlamCalibController::getCalibState() {
  // Taken once before the first wait, so the scanner and the serial stay a matching pair even if
  // another scanner becomes current meanwhile.
  const auto scanner = target();
  if (!scanner) co_return;
  CalibrationHelper* helper = co_await deps.helper();
  if (!helper) co_return;
  const CalibResult<CalibReading> read =
      co_await helper->tool().read(CalibTarget::of(*scanner->first), scanner->second);
  if (!read) {
    UncaughtErrors::recordAsyncError(calibErrorText(QStringLiteral("getCalibState"), read.error()),
                                     {});
    co_return;
  }
  // The copy must be made after the last wait: onInit starts both reads together, and an older
  // copy would wipe out the version the other one has stored.
  State next = state;
  next.deviceVersion = QString::number(read->record.currentVersion);
  setState(std::move(next));
}

OwnedTask<> SlamCalibController::getLocalCalibState() {
  const auto scanner = target();
  if (!scanner) co_return;
  CalibrationHelper* helper = co_await deps.helper();
  if (!helper) co_return;
  State next = state;
  next.cloudVersion =
      QString::number(helper->cache().getLocalCalibVersionOfDevice(scanner->second).version);
  setState(std::move(next));
}

OwnedTask<> SlamCalibController::downloadFromServer() {
  const auto scanner = target();
  if (!scanner) co_return;
  ToastService& toasts = deps.toasts;
  BusyHold busy = toasts.holdBusy(*this);
  CalibrationHelper* helper = co_await deps.helper();
  if (!helper) {
    // Released before the toast on this path too, so the indicator does not stay up beside the
    // message.
    busy.release();
    toasts.showToast(QStringLiteral("下载失败"));
    co_return;
  }
  // The callback writes to this local by reference; it stays valid because the coroutine keeps it
  // while the download is awaited.
  bool failed = false;
  const CalibResult<std::optional<qint64>> downloaded =
      co_await helper->downloadFromServer(scanner->second, [&failed] { failed = true; });
  busy.release();
  // Failure can come as an error result or through the callback, so both are checked.
  if (!downloaded || failed) {
    toasts.showToast(QStringLiteral("下载失败"));
    co_return;
  }
  // A good result without a version changes nothing and shows no toast.
  if (!*downloaded) co_return;
  {
    State next = state;
    next.cloudVersion = QString::number(**downloaded);
    setState(std::move(next));
  }
  // -1: the file did not answer 200, so nothing came down.
  toasts.showToast(**downloaded == -1 ? QStringLiteral("下载失败") : QStringLiteral("下载成功"));
}

OwnedTask<> SlamCalibController::updateCalibState() {
  const auto scanner = target();
  if (!scanner) co_return;
  ToastService& toasts = deps.toasts;
  // Shared because the timer callback needs the hold after this coroutine has ended; the indicator
  // thus stays up until the toast is due.
  auto busy = std::make_shared<BusyHold>(toasts.holdBusy(*this));
  CalibrationHelper* helper = co_await deps.helper();
  // Starts as an error so that a missing helper takes the same toast and recording path as a
  // failed write.
  CalibResult<bool> written = tl::unexpected(
      Error<CalibErrorCode>{CalibErrorCode::fileService, QStringLiteral("no calibration helper")});
  if (helper)
    written = co_await helper->tool().write(CalibTarget::of(*scanner->first), scanner->second);
  const bool succeeded = written && *written;
  // The callback runs 2 s later, when the toast service may be gone, so it checks a guarded
  // pointer.
  const QPointer<ToastService> shown(&toasts);
  static_cast<void>(deps.timers.startSingleShot(toastAfterWrite, [shown, busy, succeeded] {
    busy->release();
    if (!shown) return;
    shown->showToast(succeeded
                         ? Messages::text(QStringLiteral("toastDeviceUpgradingCalibFileSucceed"),
                                          QStringLiteral("Calibration file updated"))
                         : Messages::text(QStringLiteral("toastDeviceUpgradingCalibFileFail"),
                                          QStringLiteral("Calibration file update failed")));
  }));
  // Only an error is recorded; a write that answered false gets the failure toast alone.
  if (!written) {
    UncaughtErrors::recordAsyncError(
        calibErrorText(QStringLiteral("updateCalibState"), written.error()), {});
  }
}

}  // namespace veyrun
