/*
 * Changes the signed-in user's password and then signs the user out. Typed texts, error display
 * and the busy flag sit in one state that signals on each real change. Confirming validates, marks
 * the screen busy and starts a detached request that holds the screen by a guarded pointer only.
 * Success, or a user without any account data, leads to one delayed sign-out that ends on the
 * sign-in page.
 */
#include "ui/login/ModifyPwdController.h"

#include <QPointer>

#include "api/ApiAuth.h"
#include "app/Global.h"
#include "app/Messages.h"
#include "route/Navigator.h"
#include "ui/login/LoginPageLayout.h"
#include "utils/Detached.h"
#include "widgets/overlay/ToastService.h"

namespace veyrun {
namespace {

bool emptyText(const std::optional<QString>& text) {
  return !text || text->isEmpty();
}

}  // namespace

// Which accounts the user has is found once here, and the mode switch is offered only if both
// exist. The parameter is moved from, so the body must go through this->deps.
ModifyPwdController::ModifyPwdController(AccountScreenDeps deps, QObject* parent)
    : QObject(parent), deps(std::move(deps)) {
  const auto& user = this->deps.global.user();
  phoneMissing = !user || user->phone.isEmpty();
  emailMissing = !user || emptyText(user->email);
  // With an e-mail address alone, the shared layout is moved to e-mail mode, which also clears the
  // phone text the other account screens show.
  if (user && phoneMissing && !emailMissing) this->deps.layout.setIsByPhone(false);
  state.byPhone = this->deps.layout.isByPhone();
}

void ModifyPwdController::setState(State next) {
  if (next == state) return;
  state = std::move(next);
  Q_EMIT stateChanged();
}

// A pending sign-out is left to run: the password has changed, so the old tokens must go
// whether or not this screen is still there.
ModifyPwdController::~ModifyPwdController() {
  deps.toasts.hideToast();
}

// Read from the shared user at each call, so it becomes empty once no user is signed in.
QString ModifyPwdController::account() const {
  const auto& user = deps.global.user();
  if (!user) return {};
  return state.byPhone ? user->phone : user->email.value_or(QString());
}

QString ModifyPwdController::modeSwitchText() const {
  return state.byPhone ? Messages::text("loginPageResetByEmail", "Reset by email")
                       : Messages::text("loginPageResetByPhone", "Reset by phone");
}

// Silent until the first confirm() with a usable account; from then on the error follows each
// keystroke, as the flag is not taken back.
QString ModifyPwdController::oldPasswordError() const {
  if (!state.showErrors) return {};
  return LoginPageLayout::validatePwd(state.oldTyped).value_or(QString());
}

QString ModifyPwdController::passwordError() const {
  if (!state.showErrors) return {};
  return LoginPageLayout::validatePwd(state.newTyped).value_or(QString());
}

QString ModifyPwdController::confirmationError() const {
  if (!state.showErrors) return {};
  return LoginPageLayout::validateConfirmPassword(state.confirmTyped, state.newTyped)
      .value_or(QString());
}

void ModifyPwdController::setOldPassword(const QString& text) {
  State next = state;
  next.oldTyped = text;
  setState(std::move(next));
}

void ModifyPwdController::setPassword(const QString& text) {
  State next = state;
  next.newTyped = text;
  setState(std::move(next));
}

void ModifyPwdController::setConfirmation(const QString& text) {
  State next = state;
  next.confirmTyped = text;
  setState(std::move(next));
}

void ModifyPwdController::toggleMode() {
  if (!showModeSwitch()) return;
  // The layout is switched first and the screen copies its mode from there, so the two stay equal.
  deps.layout.setIsByPhone(!deps.layout.isByPhone());
  State next = state;
  next.byPhone = deps.layout.isByPhone();
  setState(std::move(next));
}

void ModifyPwdController::confirm() {
  // Without a user, or with neither phone nor e-mail, there is no account to change, so a fresh
  // sign-in is started instead.
  if (!deps.global.user() || (phoneMissing && emailMissing)) {
    deps.toasts.showToast(Messages::text("loginPageToastErrorGetUser",
                                         "Error getting user info. Please sign in and try again."));
    signOutSoon();
    return;
  }
  Q_EMIT unfocusRequested();
  State shown = state;
  shown.showErrors = true;
  setState(std::move(shown));
  // Checked after the errors are switched on, so that a refusal is visible. A request still out
  // stops a second tap here too.
  if (LoginPageLayout::validatePwd(state.oldTyped) ||
      LoginPageLayout::validatePwd(state.newTyped) ||
      LoginPageLayout::validateConfirmPassword(state.confirmTyped, state.newTyped) ||
      state.sending) {
    return;
  }
  State next = state;
  // Set before the request starts, because changeAside() clears it: set afterwards, it could stay
  // on for good if the answer came at once.
  next.sending = true;
  setState(std::move(next));
  change();
}

// Relies on confirm() having found a user, since the optional is read without a check. The account
// and both passwords are handed over as values, so later typing does not alter the request.
void ModifyPwdController::change() {
  const User user = *deps.global.user();
  api::AccountId account;
  if (state.byPhone) {
    account.phone = user.phone;
    account.dialCode = user.dialCode.value_or(QString());
    account.alwaysDialCode = true;
  } else {
    account.email = user.email.value_or(QString());
  }
  detach(changeAside(QPointer<ModifyPwdController>(this), deps, std::move(account), state.oldTyped,
                     state.newTyped));
}

QCoro::Task<> ModifyPwdController::changeAside(QPointer<ModifyPwdController> self,
                                               AccountScreenDeps kept, api::AccountId account,
                                               QString oldTyped, QString newTyped) {
  auto changing = api::ApiAuth::changePassword(std::move(account), oldTyped, newTyped);
  const api::ResultData result = co_await std::move(changing);
  // The pointer turns null when the screen is destroyed, so it is tested after the wait. The busy
  // flag is cleared before the result is looked at, which lets the user try again after a failure.
  if (self) {
    State next = self->state;
    next.sending = false;
    self->setState(std::move(next));
  }
  if (!result.isSuccess) co_return;
  if (self) {
    kept.toasts.showToast(Messages::text("operationSucceeded", "Succeed!"));
    self->signOutSoon();
  } else {
    // With the screen gone there is no toast and no signingOut flag to set, but the sign-out still
    // runs.
    startSignOut(kept, self);
  }
}

void ModifyPwdController::signOutSoon() {
  // The flag is not reset, so one screen starts one sign-out; a second would open the sign-in page
  // twice.
  if (signingOut) return;
  signingOut = true;
  startSignOut(deps, QPointer<ModifyPwdController>(this));
}

void ModifyPwdController::startSignOut(AccountScreenDeps deps,
                                       QPointer<ModifyPwdController> screen) {
  // Not owned by the screen: leaving within the 500 ms must not keep the old tokens.
  (void)deps.timers.startSingleShot(std::chrono::milliseconds(500),
                                    [deps, screen] { detach(signOut(deps, screen)); });
}

QCoro::Task<> ModifyPwdController::signOut(AccountScreenDeps deps,
                                           QPointer<ModifyPwdController> screen) {
  // A reference cannot tell that its object is gone; the guarded pointer can, and it is tested
  // after the log-out has been waited for.
  const QPointer<Navigator> navigator(&deps.navigator);
  auto loggingOut = deps.global.logOut();
  co_await std::move(loggingOut);
  if (!navigator) co_return;
  // The sign-in screen takes this one's place, or comes above the page the user went to.
  if (screen) navigator->pop();
  navigator->pushNamed(QStringLiteral("/login"), QVariantMap());
}

}  // namespace veyrun
