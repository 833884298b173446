/*
 * Runs the stand-by page of one scanner: it syncs the clock, then polls the device's known state
 * until a job runs or the link is lost. Starting a job on a `pellar` goes from the photo count
 * through a storage check or a confirmation to startStep, which reports the result in toasts.
 * Other models are passed to the startJob hook. The blocking overlay is held during the clock sync
 * and from the storage check to the start's answer.
 */
#include "ui/slam/control/StandByController.h"

#include <QLoggingCategory>
#include <QPointer>

#include "app/Messages.h"
#include "slam/controllers/PellarController.h"
#include "slam/controllers/SlamDialogs.h"
#include "slam/controllers/ToastLayer.h"
#include "utils/log/LogUtils.h"

Q_LOGGING_CATEGORY(lcStandBy, "veyrun.work.standby")

namespace veyrun {
namespace {

const QString standByTag = QStringLiteral("StandByController");
// Log lines of the start itself carry this tag, which differs in case from the one above, so a
// case-sensitive log search needs both.
const QString standByStartTag = QStringLiteral("StandbyController");

QString operationFailedText() {
  return Messages::text(QStringLiteral("operationFailed"), QStringLiteral("Operation failed!"));
}

}  // namespace

StandByController::StandByController(std::shared_ptr<SlamDevice> device, StandByDeps deps,
                                     QObject* parent)
    : QObject(parent), device(std::move(device)), deps(std::move(deps)) {}

// Closes here only if the owner has not done so, so the timer and the connection watch are ended
// in either case.
StandByController::~StandByController() {
  if (!closed) onClose();
}

void StandByController::onInit() {
  qCDebug(lcStandBy) << "onInit standByController";
  static_cast<void>(updateDevice());
}

// The timer starts only after the clock sync has ended, and not at all if the page was closed
// during that wait.
OwnedTask<> StandByController::updateDevice() {
  co_await onDeviceConnected();
  if (closed) co_return;
  startTimer();
}

// Must run before the first timer tick: isConnected starts as false, and a tick that finds it
// false does not schedule another.
void StandByController::onReady() {
  connectionWatch = connect(device.get(), &SlamDevice::connectStateChanged, this,
                            [this](SlamConnectErrorState link) {
                              setState({.isConnected = link == SlamConnectErrorState::connected});
                            });
  setState({.isConnected = device->isConnected()});
}

void StandByController::onClose() {
  if (closed) return;
  // Set before the clean-up, so a second onClose returns early and a pending updateDevice does not
  // start the timer again.
  closed = true;
  disconnect(connectionWatch);
  stopTimer();
  LogUtils::i(standByTag, QStringLiteral("onClose"), QStringLiteral("standby controller removed"));
}

BusyHold StandByController::holdBusy() {
  return deps.holdBusy ? deps.holdBusy(*this) : BusyHold();
}

void StandByController::setState(State next) {
  // An unchanged state emits nothing, so a repeated link report does not wake the page's bindings.
  if (next == state) return;
  state = next;
  emit connectedChanged();
}

OwnedTask<> StandByController::onDeviceConnected() {
  // The local copy keeps the scanner alive across the wait, and the hold below lasts until this
  // coroutine ends, whether the sync succeeds or not.
  const std::shared_ptr<SlamDevice> scanner = device;
  const BusyHold syncing = holdBusy();
  getWorkStatus();
  // The clock is not touched while a job runs.
  if (scanner->state != DeviceState::Working) {
    const bool synced = co_await scanner->syncInternetTime();
    if (!synced) {
      LogUtils::e(standByTag, QStringLiteral("onDeviceConnected"),
                  QStringLiteral("clock of ") + scanner->sn.value_or(QString()) +
                      QStringLiteral(" not synced"));
    }
  }
}

void StandByController::getWorkStatus() {
  if (device->state == DeviceState::Working) stopTimer();
}

void StandByController::startTimer() {
  stopTimer();
  scheduleTick();
}

void StandByController::scheduleTick() {
  timer = deps.timers.startSingleShot(deps.statusInterval, [this] {
    // The single shot has fired, so its handle is dropped before anything could try to cancel it.
    timer.reset();
    if (closed || !state.isConnected) return;
    // The next tick is scheduled before the status check so that getWorkStatus can cancel it. In
    // the other order the check would find no timer to stop, and polling would go on during a job.
    scheduleTick();
    getWorkStatus();
  });
}

void StandByController::stopTimer() {
  if (timer) deps.timers.cancel(*timer);
  timer.reset();
}

void StandByController::startFromPage() {
  if (device->deviceType() == SlamDeviceType::pellar) {
    startWork();
  } else if (deps.startJob) {
    deps.startJob();
  }
}

void StandByController::startWork() {
  static_cast<void>(runStartWork());
}

OwnedTask<> StandByController::runStartWork() {
  // Any other kind of device ends here silently, since only PellarController offers the photo
  // count.
  auto* pellar = dynamic_cast<PellarController*>(device.get());
  if (!pellar) co_return;
  const std::shared_ptr<SlamDevice> scanner = device;
  const ControlResult<qint64> count = co_await pellar->getRemainPhotoCount();
  if (!count) {
    // The count is unknown: nothing starts, and the operator hears why.
    LogUtils::e(QStringLiteral("StandbyPage"), QStringLiteral("_startWork"),
                QStringLiteral("开始工作失败, ") + count.error().detail);
    deps.toasts.showToast(operationFailedText());
    co_return;
  }
  // Shared by the ways to a start: no storage hook, a passed storage check, or a confirmed dialog.
  const auto runStart = bound([this] { static_cast<void>(startStep()); });
  // With 0 photos waiting the start goes on without a question; with 3 the dialog below opens, and
  // nothing starts unless the operator confirms.
  if (*count <= 0) {
    // Kept in a member because this coroutine returns while the check is still running; startStep
    // or the error callback releases it.
    starting = holdBusy();
    if (!deps.checkSdCard) {
      runStart();
      co_return;
    }
    deps.checkSdCard(scanner, runStart, bound([this](const QString& text) {
                       starting.release();
                       LogUtils::e(QStringLiteral("StandbyPage"), QStringLiteral("_startWork"),
                                   QStringLiteral("开始工作失败, ") + text);
                     }));
    co_return;
  }
  deps.dialogs.showSimpleDialog(
      DialogType::remainPhotoError,
      SimpleDialogOptions{
          .title = Messages::text(QStringLiteral("deviceControlTestStartWork"),
                                  QStringLiteral("Start work")),
          .content =
              Messages::text(QStringLiteral("deviceStatusRemainPhotoCountWarn"),
                             QStringLiteral("There are photos to save, continue to start work?")),
          .cancelText = std::nullopt,
          .confirmText = std::nullopt,
          .onCancel = {},
          .onConfirm = [runStart](BaseDialog&) { runStart(); },
          .showCancel = true,
      });
}

OwnedTask<> StandByController::startStep() {
  const std::shared_ptr<SlamDevice> scanner = device;
  const ControlResult<bool> started = co_await scanner->startWork();
  // Success needs both an answer and a true value; an answered false is logged as such but shown
  // to the operator as a failure.
  const bool ok = started && *started;
  if (started) {
    LogUtils::i(standByStartTag, QStringLiteral("startWork"),
                QStringLiteral("user start work ") +
                    (ok ? QStringLiteral("true") : QStringLiteral("false")));
  } else {
    LogUtils::i(standByStartTag, QStringLiteral("startWork"),
                QStringLiteral("Failed ") + started.error().detail);
    // This toast names the cause; the general failure toast below still follows it.
    if (started.error().code == ControlErrorCode::noSdCard) {
      deps.toasts.showToast(Messages::text(
          QStringLiteral("deviceControlTestStartWorkNoSdCard"),
          QStringLiteral("Error reading the storage. Please insert the storage device or format "
                         "it and try again.")));
    }
  }
  // Released on success and failure alike, before the result is shown.
  starting.release();
  deps.toasts.showToast(
      ok ? Messages::text(QStringLiteral("operationSucceeded"), QStringLiteral("Succeed!"))
         : operationFailedText());
  // If the device already reports the job, polling stops now instead of at the next tick.
  getWorkStatus();
}

}  // namespace veyrun
