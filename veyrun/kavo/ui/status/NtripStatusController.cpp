/*
 * Reduces the receiver's error reports to two flags, account error and login error, and turns them
 * into one status text. Both are unset until the first error report, and the text is then "--".
 * The owner can end the updates early with close().
 */
#include "kavo/ui/status/NtripStatusController.h"

#include "kavo/generated/l10n/S.h"
#include "kavo/rtk/device/ReceiverStreams.h"

namespace kavo {

NtripStatusController::NtripStatusController(ReceiverStreams& receivers, QObject* parent)
    : QObject(parent),
      subscription(
          receivers.listenRtkStatus([this](const RtkStatus& status) { onStatus(status); })) {}

NtripStatusController::~NtripStatusController() = default;

// Dropping the subscription stops further updates; the last flags stay, so statusText() can still
// be read.
void NtripStatusController::close() {
  subscription = {};
}

QString NtripStatusController::statusText() const {
  const l10n::S s = l10n::S::current();
  // An account error takes precedence: with both flags set, the login error is not shown.
  if (accountError.value_or(false)) return s.corsAccessState(s.stateError());
  if (loginError.value_or(false)) return s.loginError();
  return QStringLiteral("--");
}

void NtripStatusController::onStatus(const RtkStatus& status) {
  // Other status parts bring no new error report, so the flags stay as they are.
  if (status.lastUpdated() != RtkStatusPart::ErrorInfo) return;
  const ErrorInfo& error = status.errorInfo();
  const bool account = error.isCorsAccountError();
  const bool login = error.hasError(12);
  // An unset flag equals neither true nor false, so the first error report signals a change even
  // when both flags come out false.
  if (accountError == account && loginError == login) return;
  accountError = account;
  loginError = login;
  Q_EMIT changed();
}

}  // namespace kavo
