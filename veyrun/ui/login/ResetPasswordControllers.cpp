/*
 * Carries a password reset over three screens, each handing its result to the next as a route
 * argument. ForgetController checks a phone number or an e-mail address and pushes
 * "/validateCode"; ValidateController has a code sent and checked there, then pushes
 * "/resetPassword" with a ModifyPwdParams; PasswordController submits the new password with that
 * code and returns to "/login". Every controller swaps its State whole through setState(), which
 * signals only a real difference. Requests run as coroutines, behind a flag set before the wait so
 * that a second tap starts nothing.
 */
#include "ui/login/ResetPasswordControllers.h"

#include "app/Global.h"
#include "app/Messages.h"
#include "route/Navigator.h"
#include "ui/login/LoginPageLayout.h"
#include "utils/Detached.h"
#include "utils/log/LogUtils.h"
#include "widgets/overlay/ToastService.h"

namespace veyrun {
namespace {

const QString validateTag = QStringLiteral("ValidatePage");

QString codeEmptyText() {
  return Messages::text("loginPageFormNoteCode", "The code can't be empty");
}

// The phone wins when both are given, and the e-mail is then left out. A phone without a dial code
// gets an empty dial code.
api::AccountId accountOf(const std::optional<PhoneNumber>& phone,
                         const std::optional<QString>& email) {
  api::AccountId account;
  if (phone) {
    account.phone = LoginPageLayout::getActualPhoneNumber(phone);
    account.dialCode = phone->dialCode().value_or(QString());
  } else {
    account.email = email;
  }
  return account;
}

}  // namespace

// The phone member is built from the deps member, as given has already been moved from, so deps
// must stay declared before phone in the class. Mode and e-mail start from the shared layout, so
// what it already holds shows up here.
ForgetController::ForgetController(AccountScreenDeps given, QObject* parent)
    : QObject(parent),
      deps(std::move(given)),
      phone(deps.layout, deps.global, deps.phoneUtil, deps.layout.currentPhoneNumber(deps.global),
            this) {
  state.byPhone = deps.layout.isByPhone();
  state.email = deps.layout.emailText();
}

ForgetController::~ForgetController() = default;

void ForgetController::setState(State next) {
  if (next == state) return;
  state = std::move(next);
  Q_EMIT stateChanged();
}

InputWidgetState* ForgetController::phoneInput() const {
  return phone.widget();
}

QString ForgetController::emailError() const {
  // Quiet until the e-mail was edited or next() was pressed, so a fresh screen shows no error.
  if (!state.emailTouched && !state.showErrors) return {};
  return LoginPageLayout::validateEmail(state.email).value_or(QString());
}

QString ForgetController::prompt() const {
  const bool byPhone = state.byPhone;
  const QString english = byPhone ? QStringLiteral("Please enter your phone number")
                                  : QStringLiteral("Please enter your email account");
  return Messages::text("forgetPagePleaseEnterPhone", english,
                        {byPhone ? QStringLiteral("phone") : QStringLiteral("email")});
}

QString ForgetController::modeSwitchText() const {
  // Names the mode a tap leads to, not the current one: with byPhone true the text is "Reset by
  // email".
  return state.byPhone ? Messages::text("loginPageResetByEmail", "Reset by email")
                       : Messages::text("loginPageResetByPhone", "Reset by phone");
}

void ForgetController::setEmail(const QString& text) {
  // Written to the layout first and read back, so state holds the text the layout kept.
  deps.layout.setEmailText(text);
  State next = state;
  next.email = deps.layout.emailText();
  next.emailTouched = true;
  setState(std::move(next));
}

void ForgetController::toggleMode() {
  // The flip is made on the shared layout and then mirrored into state. showErrors carries over:
  // after a refused next() by phone, switching to e-mail makes emailError() judge the address at
  // once.
  deps.layout.setIsByPhone(!deps.layout.isByPhone());
  State next = state;
  next.byPhone = deps.layout.isByPhone();
  next.email = deps.layout.emailText();
  setState(std::move(next));
}

void ForgetController::next() {
  Q_EMIT unfocusRequested();
  // Errors are switched on before the checks, so a refused tap also shows its reason.
  State shown = state;
  shown.showErrors = true;
  setState(std::move(shown));
  if (deps.layout.isByPhone()) {
    const auto& entered = phone.number();
    if (!entered || !phone.valid()) return;
    deps.navigator.pushNamed(QStringLiteral("/validateCode"),
                             QVariantMap{{QStringLiteral("phone"), QVariant::fromValue(*entered)}});
    return;
  }
  // validateEmail() gives a value when the address fails, so a value here stops the step.
  if (LoginPageLayout::validateEmail(deps.layout.emailText())) return;
  deps.navigator.pushNamed(QStringLiteral("/validateCode"),
                           QVariantMap{{QStringLiteral("email"), deps.layout.emailText()}});
}

// The deps parameter is moved from before the body runs, so the body has to use this->deps.
// Without an argument the map is empty, phone and email stay unset, and sendCode() returns false
// without asking the service.
ValidateController::ValidateController(AccountScreenDeps deps, const QVariant& argument,
                                       QObject* parent)
    : QObject(parent), deps(std::move(deps)) {
  const QVariantMap map = argument.toMap();
  const QVariant phoneValue = map.value(QStringLiteral("phone"));
  // A missing "phone" key yields an invalid QVariant, which can't convert, so phone stays unset.
  if (phoneValue.canConvert<PhoneNumber>() && !phoneValue.isNull()) {
    phone = phoneValue.value<PhoneNumber>();
  }
  const QVariant emailValue = map.value(QStringLiteral("email"));
  if (emailValue.isValid() && !emailValue.isNull()) email = emailValue.toString();
  // The suffix is a child: its callbacks go with this.
  suffix = new ValidateCodeSuffixController(
      this->deps.timers, ValidateCodeStatus::beforeSend,
      [this]() -> QCoro::Task<tl::expected<bool, QString>> { return sendCode(); },
      bound([this] { status = ValidateCodeStatus::beforeSend; }), this);
}

ValidateController::~ValidateController() = default;

QString ValidateController::address() const {
  if (email) return *email;
  return phone ? phone->phoneNumber().value_or(QString()) : QString();
}

QString ValidateController::codeError() const {
  // Blanks alone count as empty, by the same trim that next() applies before it starts a check.
  if (!state.touched || !state.typed.trimmed().isEmpty()) return {};
  return codeEmptyText();
}

void ValidateController::setState(State next) {
  if (next == state) return;
  state = std::move(next);
  Q_EMIT stateChanged();
}

ValidateCodeSuffixController* ValidateController::sendButton() const {
  return suffix;
}

void ValidateController::setCode(const QString& text) {
  setState({.typed = text, .touched = true});
}

api::AccountId ValidateController::account() const {
  return accountOf(phone, email);
}

OwnedTask<tl::expected<bool, QString>> ValidateController::sendCode() {
  // A code that is already out, or a request still under way, ends the call here. The status
  // returns to beforeSend through the suffix's callback or after an unsuccessful answer below.
  if (status == ValidateCodeStatus::sent) co_return false;
  if (!phone && !email) co_return false;
  // Set before the wait, so that a call made while the request runs meets the guard above.
  status = ValidateCodeStatus::sent;
  api::ResultData result;
  // One of the two is set past the guard, so without a phone *email has a value.
  if (!phone) {
    auto asking = api::ApiAuth::getEmailValidateCode(*email, api::ApiAuth::actionResetPassword);
    result = co_await std::move(asking);
  } else {
    auto asking = api::ApiAuth::getValidateCode(LoginPageLayout::getActualPhoneNumber(phone),
                                                api::ApiAuth::actionResetPassword,
                                                phone->dialCode().value_or(QString()));
    result = co_await std::move(asking);
  }
  if (!result.isSuccess) status = ValidateCodeStatus::beforeSend;
  co_return result.isSuccess;
}

void ValidateController::next() {
  Q_EMIT unfocusRequested();
  State next = state;
  next.touched = true;
  setState(std::move(next));
  // Reads state, since the local next was moved from. An empty code stops here with its error
  // showing, because touched was just set.
  if (state.typed.trimmed().isEmpty() || checking) return;
  checking = true;
  detach(check());
}

OwnedTask<> ValidateController::check() {
  ToastService& toasts = deps.toasts;
  // The navigator can go during the wait; the QPointer is then null and nothing is pushed.
  const QPointer<Navigator> navigator(&deps.navigator);
  // Copied before the wait, so the next screen gets the code that was checked: if 1234 is sent and
  // the field is edited to 12 meanwhile, params still holds 1234.
  const QString typed = state.typed;
  const ModifyPwdParams params{.phone = phone, .code = typed, .email = email};
  BusyHold hold = toasts.holdBusy(*this);
  api::ResultData result;
  // OwnerGone needs its own handler ahead of the general one, which would swallow it and let the
  // lines below write to a controller that is gone.
  try {
    auto checkingCode = api::ApiAuth::checkValid(account(), typed);
    result = co_await std::move(checkingCode);
  } catch (const OwnerGone&) {
    // The screen went while the code was checked: nothing more of it runs.
    throw;
  } catch (...) {
    // The error's own text only: the request holds the code.
    LogUtils::e(validateTag, QStringLiteral("onTapNext"),
                describeException(std::current_exception()));
  }
  // Released by hand so that the busy hold ends before the next page is pushed. A logged error
  // gets here too, and clearing checking lets the user try again.
  hold.release();
  checking = false;
  if (!result.isSuccess || !navigator) co_return;
  navigator->pushNamed(QStringLiteral("/resetPassword"), QVariant::fromValue(params));
}

PasswordController::PasswordController(AccountScreenDeps deps, const QVariant& argument,
                                       QObject* parent)
    : QObject(parent), deps(std::move(deps)) {
  // Any other argument leaves params at its defaults: no phone, no e-mail and an empty code.
  if (argument.canConvert<ModifyPwdParams>()) params = argument.value<ModifyPwdParams>();
}

PasswordController::~PasswordController() = default;

void PasswordController::setState(State next) {
  if (next == state) return;
  state = std::move(next);
  Q_EMIT stateChanged();
}

QString PasswordController::passwordError() const {
  if (!state.passwordTouched && !state.showErrors) return {};
  return LoginPageLayout::validatePwd(state.newPassword).value_or(QString());
}

QString PasswordController::confirmationError() const {
  if (!state.confirmationTouched && !state.showErrors) return {};
  // Judged against the current password, so a later edit of the password can change this error as
  // well.
  return LoginPageLayout::validateConfirmPassword(state.confirmed, state.newPassword)
      .value_or(QString());
}

void PasswordController::setPassword(const QString& text) {
  State next = state;
  next.newPassword = text;
  next.passwordTouched = true;
  setState(std::move(next));
}

void PasswordController::setConfirmation(const QString& text) {
  State next = state;
  next.confirmed = text;
  next.confirmationTouched = true;
  setState(std::move(next));
}

void PasswordController::confirm() {
  Q_EMIT unfocusRequested();
  State next = state;
  next.showErrors = true;
  setState(std::move(next));
  // The validators give a value on failure. They run before resetting is looked at, but either one
  // ends the tap without a request.
  if (LoginPageLayout::validatePwd(state.newPassword) ||
      LoginPageLayout::validateConfirmPassword(state.confirmed, state.newPassword) || resetting) {
    return;
  }
  resetting = true;
  detach(reset());
}

OwnedTask<> PasswordController::reset() {
  const QPointer<Navigator> navigator(&deps.navigator);
  // This local hides the member flag of the same name for the rest of the function.
  auto resetting = api::ApiAuth::resetPassword(accountOf(params.phone, params.email), params.code,
                                               state.newPassword);
  const api::ResultData result = co_await std::move(resetting);
  // Needs this-> to reach the flag and not the task above. It is cleared before the result is
  // looked at, so a refused reset can be sent again.
  this->resetting = false;
  if (!result.isSuccess || !navigator) co_return;
  // Back to the sign-in screen this flow came from; entered some other way, the sign-in
  // screen takes the flow's place above the root.
  if (!navigator->popUntil(QStringLiteral("/login"))) {
    navigator->pushNamedAndRemoveUntil(QStringLiteral("/login"), QVariantMap(),
                                       QStringLiteral("/"));
  }
}

}  // namespace veyrun
