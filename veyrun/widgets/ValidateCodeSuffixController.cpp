/*
 * Runs the send button of a code field as a small state machine: a tap starts a coroutine, a
 * successful send starts a count-down of chained one-second timers, and the end of the count
 * restores the label. The flags sending and counting together block a second send from the tap
 * until the count-down is over.
 */
#include "widgets/ValidateCodeSuffixController.h"

#include <exception>

#include <QLoggingCategory>
#include <QPointer>

#include "app/Messages.h"
#include "utils/Detached.h"

namespace veyrun {
namespace {
Q_LOGGING_CATEGORY(suffixLog, "veyrun.widgets.codesuffix")
}  // namespace

ValidateCodeSuffixController::ValidateCodeSuffixController(TimerSource& timers,
                                                           ValidateCodeStatus status, Send onSend,
                                                           std::function<void()> onFinish,
                                                           QObject* parent)
    : QObject(parent),
      timers(timers),
      status(status),
      onSend(std::move(onSend)),
      onFinish(std::move(onFinish)),
      shown(sendText()) {}

ValidateCodeSuffixController::~ValidateCodeSuffixController() {
  // The pending timer's callback captures this, so it must not fire after destruction.
  if (timer) timers.cancel(*timer);  // removed during the count-down: no onFinish
}

QString ValidateCodeSuffixController::sendText() {
  return Messages::text(QStringLiteral("loginPageFormSendCode"), QStringLiteral("Send"));
}

void ValidateCodeSuffixController::show(const QString& text) {
  if (text == shown) return;
  shown = text;
  Q_EMIT labelChanged();
}

void ValidateCodeSuffixController::send() {
  detach(runSend());
}

OwnedTask<> ValidateCodeSuffixController::runSend() {
  // sending covers the wait for the answer, when counting is not yet set; without it a quick
  // second tap would send twice.
  if (counting || sending || !onSend) co_return;
  sending = true;
  const auto sent = co_await askSend(onSend);
  sending = false;
  // An error, an answer of false and a code already sent all end here, leaving the button ready
  // for another tap.
  if (!sent || !*sent || status == ValidateCodeStatus::sent) co_return;
  startCountDown();
}

// The callback is taken by value so that the coroutine frame keeps its own copy across the
// suspension.
QCoro::Task<tl::expected<bool, QString>> ValidateCodeSuffixController::askSend(Send send) {
  // A send that throws has failed like one that answers an error: "Send" stays usable.
  try {
    co_return co_await send();
  } catch (const OwnerGone&) {
    // The screen that sends went meanwhile: nothing was sent to count down for.
    co_return false;
  } catch (...) {
    const QString reason = describeException(std::current_exception());
    qCWarning(suffixLog).noquote() << "sending the code failed:" << reason;
    co_return tl::unexpected(reason);
  }
}

void ValidateCodeSuffixController::startCountDown() {
  show(QStringLiteral("%1 s").arg(seconds));
  if (counting) return;
  counting = true;
  timer = timers.startSingleShot(std::chrono::seconds(1), [this] { tick(); });
}

// Each tick handles one second and arms the next timer. From 60 the label runs 59 s, 58 s and so
// on to 0 s, which stays for one second, so the label returns on the 61st tick.
void ValidateCodeSuffixController::tick() {
  timer.reset();
  if (seconds != 0) {
    --seconds;
    show(QStringLiteral("%1 s").arg(seconds));
    timer = timers.startSingleShot(std::chrono::seconds(1), [this] { tick(); });
    return;
  }
  show(sendText());
  seconds = 60;
  counting = false;
  // Runs last, when the state is reset, so the callback may already start a new send.
  if (onFinish) onFinish();
}

}  // namespace veyrun
