/*
 * Drives the dialog through one State value that the methods copy, change and hand to setState,
 * which emits changed only on a difference. confirm starts runConfirm, which refreshes the work
 * status, checks the text and sends the speed; while it waits, sending blocks a second confirm and
 * a dismiss. After each wait it copies state afresh, since edit or setText may have changed the
 * text meanwhile.
 */
#include "slam/status_dialog/MotorSpeedControl.h"

#include <QPointer>

#include "slam/status_dialog/StatusInfo.h"
#include "utils/Detached.h"
#include "utils/log/LogUtils.h"
#include "widgets/overlay/ToastService.h"

namespace veyrun::work {
namespace {

const QString speedLogTag = QStringLiteral("SlamStatusDialog");

}  // namespace

MotorSpeedControl::MotorSpeedControl(ToastService& toasts, MotorSpeedActions actions,
                                     QObject* parent)
    : QObject(parent), toasts(toasts), actions(std::move(actions)) {}

QString MotorSpeedControl::errorText() const {
  if (!state.checked) return {};
  return StatusFormat::motorSpeedError(state.text, actions.range()).value_or(QString());
}

QString MotorSpeedControl::title() const {
  return statusText("dialogChangeMotorSpeed", "Motor Speed");
}

QString MotorSpeedControl::hint() const {
  return statusText("inputFormMotorSpeedInput", "enter the motor speed here");
}

QString MotorSpeedControl::confirmText() const {
  return statusText("confirm", "Confirm");
}

QString MotorSpeedControl::cancelText() const {
  return statusText("cancel", "Cancel");
}

void MotorSpeedControl::setText(const QString& text) {
  State next = state;
  next.text = text;
  setState(next);
}

void MotorSpeedControl::open() {
  if (actions.isWorking()) {
    toast("dialogMotorSpeedCantChangeOnWorking", "The motor speed can't be changed on working!");
    return;
  }
  State next = state;
  next.open = true;
  next.checked = false;
  setState(next);
}

void MotorSpeedControl::edit(const QString& text) {
  State next = state;
  next.text = text;
  next.checked = true;
  setState(next);
}

void MotorSpeedControl::confirm() {
  if (!state.open || state.sending) return;
  detach(runConfirm());
}

void MotorSpeedControl::dismiss() {
  if (state.sending) return;
  State next = state;
  next.open = false;
  setState(next);
}

void MotorSpeedControl::setState(State next) {
  if (next == state) return;
  state = std::move(next);
  emit changed();
}

void MotorSpeedControl::toast(const char* key, const char* english) {
  toasts.showToast(statusText(key, english));
}

OwnedTask<> MotorSpeedControl::runConfirm() {
  State next = state;
  next.sending = true;
  setState(next);
  co_await actions.refreshWorkStatus();
  next = state;
  next.sending = false;
  // Tested after the refresh, as the scanner may have started working since the dialog opened. The
  // dialog then stays open and keeps its text.
  if (actions.isWorking()) {
    setState(next);
    toast("dialogMotorSpeedCantChangeOnWorking", "The motor speed can't be changed on working!");
    co_return;
  }
  next.checked = true;
  setState(next);
  const auto speed = StatusFormat::parseSpeed(state.text);
  // The text must parse and also lie in the range. On a failure the dialog stays open, and
  // checked, set just above, lets errorText show the reason.
  if (!speed || StatusFormat::motorSpeedError(state.text, actions.range())) co_return;

  next = state;
  next.sending = true;
  setState(next);
  BusyHold busy = toasts.holdBusy(*this);
  // Copied before the wait, because state.text can change while the request is out and the log has
  // to name the speed that was sent.
  const QString entered = state.text;
  const ControlResult<bool> sent = co_await actions.setRotateSpeed(*speed);
  busy.release();
  // A request can succeed and still carry false. With toastsAnswer off, that case is only logged
  // here, while a request that failed outright is toasted too.
  const bool succeeded = sent && *sent;
  if (succeeded) {
    if (actions.toastsAnswer) toast("operationSucceeded", "Succeed!");
    LogUtils::i(speedLogTag, QStringLiteral("onSetMotorSpeed"),
                QStringLiteral("设置点云转速成功") + entered);
  } else {
    // A failed request is told as a failure: the scanner may not have the new speed.
    if (actions.toastsAnswer || !sent) toast("operationFailed", "Operation failed!");
    LogUtils::i(speedLogTag, QStringLiteral("onSetMotorSpeed"),
                sent ? QStringLiteral("设置点云转速失败")
                     : QStringLiteral("设置点云转速失败 ") + sent.error().detail);
  }
  next = state;
  next.sending = false;
  next.open = false;
  next.checked = false;
  // After a success the text stays as the shared field's value; after a failure it is empty until
  // setText or edit fills it.
  if (!succeeded) next.text.clear();
  setState(next);
}

}  // namespace veyrun::work
