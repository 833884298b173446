/*
 * Keeps the cancel reason in an observable shared by all copies of a token; an empty optional
 * means not cancelled, and listeners skip it.
 */
#include "utils/CancelToken.h"

namespace veyrun {

CancelToken::CancelToken() : state(std::make_shared<Observable<std::optional<QString>>>()) {}

void CancelToken::cancel(const QString& reason) {
  if (!isCancelled()) state->set(reason);
}

Subscription CancelToken::onCancel(std::function<void(const QString& reason)> fn) const {
  return state->listen([fn = std::move(fn)](const std::optional<QString>& reason) {
    if (reason) fn(*reason);
  });
}

}  // namespace veyrun
