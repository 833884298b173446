/*
 * Registers an account by phone number or e-mail address with a code the user first asks for. The
 * shared form holds account, password and agreement; this class adds the repeated password, the
 * code and their error flags. The send button calls back into the validation here before a code is
 * requested. The sign-up itself runs as a task behind a flag that is set before it starts and
 * cleared when the answer is in, and success opens the sign-in page.
 */
#include "ui/login/RegisterController.h"

#include "api/ApiAuth.h"
#include "app/Messages.h"
#include "route/Navigator.h"
#include "ui/login/LoginPageLayout.h"
#include "utils/Detached.h"
#include "widgets/ValidateCodeSuffixController.h"
#include "widgets/overlay/ToastService.h"

namespace veyrun {
namespace {

const AccountFormTexts registerTexts{.titleKey = "registerPage",
                                     .titleLead = "Sign up ",
                                     .byEmailKey = "loginPageRegisterByEmail",
                                     .byEmail = "Sign up by email",
                                     .byPhoneKey = "loginPageRegisterByPhone",
                                     .byPhone = "Sign up by phone"};

// Narrows the dependencies to what the shared form takes; the toasts and timers stay with this
// class.
AccountFormDeps accountFormOf(const AccountScreenDeps& deps) {
  return AccountFormDeps{.navigator = deps.navigator,
                         .dialogs = deps.dialogs,
                         .global = deps.global,
                         .layout = deps.layout,
                         .phoneUtil = deps.phoneUtil};
}

}  // namespace

RegisterController::RegisterController(AccountScreenDeps deps, QObject* parent)
    : AccountFormController(accountFormOf(deps), registerTexts, parent),
      toasts(deps.toasts),
      timers(deps.timers) {
  // The suffix is a child: its callbacks go with this.
  suffix = new ValidateCodeSuffixController(
      timers, ValidateCodeStatus::beforeSend,
      [this]() -> QCoro::Task<tl::expected<bool, QString>> { return beforeGetValidateCode(); },
      [] {}, this);
}

RegisterController::~RegisterController() = default;

ValidateCodeSuffixController* RegisterController::sendButton() const {
  return suffix;
}

void RegisterController::setState(State next) {
  if (next == state) return;
  state = std::move(next);
  Q_EMIT stateChanged();
}

void RegisterController::setRegistering(bool registering) {
  State next = state;
  next.registering = registering;
  setState(next);
}

// Shown once the field was edited or the form shows all its errors. It is worked out from both
// texts at each read, so a change of the first password counts too.
QString RegisterController::confirmationError() const {
  if (!state.confirmationTouched && !formState().showAllErrors) return {};
  return LoginPageLayout::validateConfirmPassword(state.confirmation, password())
      .value_or(QString());
}

QString RegisterController::codeError() const {
  // Spaces alone count as empty. An untouched field stays silent until an edit or tapRegister()
  // marks it.
  if (!state.codeTouched || !state.code.trimmed().isEmpty()) return {};
  return Messages::text("loginPageFormNoteCodeEmpty", "The code can't be empty");
}

// Follows the screen both ways: a later call with false brings the mobile form back.
void RegisterController::setTablet(bool tablet) {
  formDeps.layout.setScreen(tablet);
  setMobile(!tablet);
}

void RegisterController::setConfirmation(const QString& text) {
  State next = state;
  next.confirmation = text;
  next.confirmationTouched = true;
  setState(next);
}

void RegisterController::setCode(const QString& text) {
  State next = state;
  next.code = text;
  next.codeTouched = true;
  setState(next);
}

void RegisterController::signIn() {
  formDeps.navigator.pop();
}

void RegisterController::toastTop(const QString& text) {
  toasts.showToast(text, ToastLength::short_, ToastPlacement::top);
}

bool RegisterController::formValid() const {
  if (!passwordAndEmailValid()) return false;
  if (LoginPageLayout::validateConfirmPassword(state.confirmation, password())) return false;
  // A missing phone number passes here, so both callers test enteredNumber() themselves before
  // they use it.
  return !formDeps.layout.isByPhone() || !enteredNumber() || enteredNumberValid();
}

// Each path ends in true or false; the error side of the result is not used. The whole form, the
// repeated password included, must pass before a code is requested.
OwnedTask<tl::expected<bool, QString>> RegisterController::beforeGetValidateCode() {
  const LoginPageLayout& layout = formDeps.layout;
  // An empty phone field gets a toast and ends here, before the form's other errors are switched
  // on.
  if (layout.isByPhone() && layout.phoneText().isEmpty()) {
    toastTop(Messages::text("loginPageFormNotePhone", "Wrong phone number"));
    co_return false;
  }
  showAllErrors();
  if (!formValid()) co_return false;
  // Bound to the service itself, so that what follows the wait works with locals and does not read
  // this object's members.
  ToastService& toastLayer = toasts;
  api::ResultData result;
  if (layout.isByPhone()) {
    if (!enteredNumber()) co_return false;
    const QString dial = dialCode();
    // "+86" leaves the field out; any other code, the empty one too, is sent.
    auto asking =
        api::ApiAuth::getValidateCode(LoginPageLayout::getActualPhoneNumber(enteredNumber()),
                                      api::ApiAuth::actionRegister, std::optional<QString>(dial));
    result = co_await std::move(asking);
  } else {
    auto asking =
        api::ApiAuth::getEmailValidateCode(layout.emailText(), api::ApiAuth::actionRegister);
    result = co_await std::move(asking);
  }
  // The server's message is shown if there is one; a failure without a message returns false with
  // no toast.
  if (!result.isSuccess && result.message && !result.message->isEmpty()) {
    toastLayer.showToast(*result.message, ToastLength::short_, ToastPlacement::top);
  }
  co_return result.isSuccess;
}

void RegisterController::tapRegister() {
  // A sign-up under way is not asked for again: a second one would be refused as a duplicate
  // after the first one's success.
  if (state.registering) return;
  Q_EMIT unfocusRequested();
  showAllErrors();
  // The code is not part of formValid(), so it is checked here. Marking it touched makes
  // codeError() show the same text at the field as the toast.
  if (state.code.trimmed().isEmpty()) {
    State next = state;
    next.codeTouched = true;
    setState(next);
    toastTop(Messages::text("loginPageFormNoteCodeEmpty", "The code can't be empty"));
    return;
  }
  if (!formValid()) return;
  if (formDeps.layout.isByPhone() && !enteredNumber()) return;
  if (!agreed()) {
    // Agreeing sets the tick but does not go on with the sign-up; the user taps the button again.
    showAgreementDialog([this] { clickPrivacy(true); }, [] {});
    return;
  }
  // Set before the task starts, since runRegister() clears it: the other order could leave the
  // screen locked if the task ended at once.
  setRegistering(true);
  detach(runRegister());
}

OwnedTask<> RegisterController::runRegister() {
  api::AccountId account;
  const LoginPageLayout& layout = formDeps.layout;
  if (layout.isByPhone()) {
    // tapRegister() has made sure that a number exists; without one this would be "".
    account.phone = LoginPageLayout::getActualPhoneNumber(enteredNumber());
    account.dialCode = dialCode();
  } else {
    account.email = layout.emailText();
  }
  ToastService& toastLayer = toasts;
  // Guarded, as the navigator may be gone when the answer arrives; it is tested before the page is
  // pushed.
  const QPointer<Navigator> navigator(&formDeps.navigator);
  auto signingUp = api::ApiAuth::registerAccount(std::move(account), password(), state.code);
  const api::ResultData result = co_await std::move(signingUp);
  // Cleared before the result is tested, so that a refused sign-up can be tried again.
  setRegistering(false);
  if (!result.isSuccess) co_return;
  toastLayer.showToast(Messages::text("loginPageRegisterSuccess", "Signed up successfully"),
                       ToastLength::short_, ToastPlacement::top);
  if (navigator) navigator->pushNamed(QStringLiteral("/login"), QVariantMap());
}

}  // namespace veyrun
