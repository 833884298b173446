#include "ui/login/RegisterController.h"

#include "api/ApiAuth.h"
#include "app/Agreements.h"
#include "app/Global.h"
#include "app/Messages.h"
#include "flavors/Flavor.h"
#include "route/Navigator.h"
#include "ui/login/LoginPageLayout.h"
#include "ui/my/privacy/AgreementLine.h"
#include "utils/Detached.h"
#include "widgets/ValidateCodeSuffixController.h"
#include "widgets/dialog/OvDialog.h"
#include "widgets/intl_input_phone_number/src/widgets/InputWidgetState.h"
#include "widgets/overlay/ToastService.h"

namespace veyrun {
RegisterController::RegisterController(AccountScreenDeps deps, QObject* parent)
    : QObject(parent), deps(std::move(deps)) {
  makePhoneInput();
  // The suffix is a child: its callbacks go with this.
  suffix = new ValidateCodeSuffixController(
      this->deps.timers, ValidateCodeStatus::beforeSend,
      [this]() -> QCoro::Task<tl::expected<bool, QString>> { return beforeGetValidateCode(); },
      [] {}, this);
}

RegisterController::~RegisterController() = default;

void RegisterController::makePhoneInput() {
  PhoneNumber start = deps.layout.currentPhoneNumber(deps.global);
  if (!start.phoneNumber() && !deps.layout.phoneText().isEmpty()) {
    start = PhoneNumber(deps.layout.phoneText(), start.dialCode(), start.isoCode());
  }
  PhoneInputSettings settings;
  settings.selectorConfig.selectorKind = PhoneInputSelectorType::DIALOG;
  settings.selectorConfig.selectorInField = true;
  settings.initialNumber = start;
  settings.invalidMessage = Messages::text("loginPageFormNotePhone", "Wrong phone number");
  settings.languageCode =
      deps.global.locale() ? deps.global.locale()->languageCode : QStringLiteral("en");
  input = new InputWidgetState(std::move(settings), deps.phoneUtil, this);
  connect(input, &InputWidgetState::numberChanged, this, [this](const PhoneNumber& number) {
    entered = number;
    deps.layout.setCurrentPhoneNumber(number);
    deps.layout.setPhoneText(LoginPageLayout::getActualPhoneNumber(number));
  });
  connect(input, &InputWidgetState::numberValidated, this,
          [this](bool valid) { enteredValid = valid; });
}

QObject* RegisterController::phoneInput() const {
  return input;
}

QObject* RegisterController::sendButton() const {
  return suffix;
}

void RegisterController::setState(State next) {
  if (next == state) return;
  state = std::move(next);
  Q_EMIT stateChanged();
}

QString RegisterController::emailError() const {
  if (!state.emailTouched && !state.showAllErrors) return {};
  return LoginPageLayout::validateEmail(deps.layout.emailText()).value_or(QString());
}

QString RegisterController::passwordError() const {
  if (!state.passwordTouched && !state.showAllErrors) return {};
  return LoginPageLayout::validatePwd(state.password).value_or(QString());
}

QString RegisterController::confirmationError() const {
  if (!state.confirmationTouched && !state.showAllErrors) return {};
  return LoginPageLayout::validateConfirmPassword(state.confirmation, state.password)
      .value_or(QString());
}

QString RegisterController::codeError() const {
  if (!state.codeTouched || !state.code.trimmed().isEmpty()) return {};
  return Messages::text("loginPageFormNoteCodeEmpty", "The code can't be empty");
}

QString RegisterController::titleText() const {
  const QString company = F::company();
  return Messages::text("registerPage", QStringLiteral("Sign up ") + company, {company});
}

QString RegisterController::description1() const {
  const QString company = F::company();
  return Messages::text("loginPageDescription1", company + QStringLiteral(" account can authorize"),
                        {company});
}

QString RegisterController::description2() const {
  const QString company = F::company();
  return Messages::text(
      "loginPageDescription2",
      QStringLiteral("and sign in to all ") + company + QStringLiteral(" products"), {company});
}

QString RegisterController::appName() const {
  return F::title();
}

QString RegisterController::versionText() const {
  return deps.global.packageInfo().version;
}

QString RegisterController::modeSwitchText() const {
  return deps.layout.isByPhone() ? Messages::text("loginPageRegisterByEmail", "Sign up by email")
                                 : Messages::text("loginPageRegisterByPhone", "Sign up by phone");
}

void RegisterController::setTablet(bool tablet) {
  deps.layout.setScreen(tablet);
  State next = state;
  next.isMobile = !tablet;
  setState(next);
}

void RegisterController::setEmail(const QString& text) {
  deps.layout.setEmailText(text);
  State next = state;
  next.emailTouched = true;
  setState(next);
  Q_EMIT stateChanged();
}

void RegisterController::setPassword(const QString& text) {
  State next = state;
  next.password = text;
  next.passwordTouched = true;
  setState(next);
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

void RegisterController::clickPrivacy(bool agreed) {
  State next = state;
  next.agreed = agreed;
  setState(next);
}

void RegisterController::toggleMode() {
  deps.layout.setIsByPhone(!deps.layout.isByPhone());
  Q_EMIT stateChanged();
}

void RegisterController::forgetPassword() {
  deps.navigator.pushNamed(QStringLiteral("/forget"), QVariantMap());
}

void RegisterController::signIn() {
  deps.navigator.pop();
}

void RegisterController::toastTop(const QString& text) {
  deps.toasts.showToast(text, ToastLength::short_, ToastPlacement::top);
}

bool RegisterController::formValid() const {
  if (LoginPageLayout::validatePwd(state.password)) return false;
  if (LoginPageLayout::validateConfirmPassword(state.confirmation, state.password)) return false;
  if (deps.layout.isByPhone()) return !entered || enteredValid;
  return !LoginPageLayout::validateEmail(deps.layout.emailText());
}

QString RegisterController::dialCode() const {
  return entered ? entered->dialCode().value_or(QString()) : QString();
}

OwnedTask<tl::expected<bool, QString>> RegisterController::beforeGetValidateCode() {
  if (deps.layout.isByPhone() && deps.layout.phoneText().isEmpty()) {
    toastTop(Messages::text("loginPageFormNotePhone", "Wrong phone number"));
    co_return false;
  }
  State next = state;
  next.showAllErrors = true;
  setState(next);
  if (!formValid()) co_return false;
  ToastService& toasts = deps.toasts;
  api::ResultData result;
  if (deps.layout.isByPhone()) {
    if (!entered) co_return false;
    const QString dial = dialCode();
    // "+86" leaves the field out; any other code, the empty one too, is sent.
    auto asking =
        api::ApiAuth::getValidateCode(LoginPageLayout::getActualPhoneNumber(entered),
                                      api::ApiAuth::actionRegister, std::optional<QString>(dial));
    result = co_await std::move(asking);
  } else {
    auto asking =
        api::ApiAuth::getEmailValidateCode(deps.layout.emailText(), api::ApiAuth::actionRegister);
    result = co_await std::move(asking);
  }
  if (!result.isSuccess && result.message && !result.message->isEmpty()) {
    toasts.showToast(*result.message, ToastLength::short_, ToastPlacement::top);
  }
  co_return result.isSuccess;
}

void RegisterController::tapRegister() {
  // A sign-up under way is not asked for again: a second one would be refused as a duplicate
  // after the first one's success.
  if (state.registering) return;
  Q_EMIT unfocusRequested();
  State next = state;
  next.showAllErrors = true;
  setState(next);
  if (state.code.trimmed().isEmpty()) {
    next.codeTouched = true;
    setState(next);
    toastTop(Messages::text("loginPageFormNoteCodeEmpty", "The code can't be empty"));
    return;
  }
  if (!formValid()) return;
  if (deps.layout.isByPhone() && !entered) return;
  if (!state.agreed) {
    showAgreementDialog();
    return;
  }
  next.registering = true;
  setState(next);
  detach(runRegister());
}

OwnedTask<> RegisterController::runRegister() {
  api::AccountId account;
  if (deps.layout.isByPhone()) {
    account.phone = LoginPageLayout::getActualPhoneNumber(entered);
    account.dialCode = dialCode();
  } else {
    account.email = deps.layout.emailText();
  }
  ToastService& toasts = deps.toasts;
  const QPointer<Navigator> navigator(&deps.navigator);
  auto signingUp = api::ApiAuth::registerAccount(std::move(account), state.password, state.code);
  const api::ResultData result = co_await std::move(signingUp);
  {
    State next = state;
    next.registering = false;
    setState(next);
  }
  if (!result.isSuccess) co_return;
  toasts.showToast(Messages::text("loginPageRegisterSuccess", "Signed up successfully"),
                   ToastLength::short_, ToastPlacement::top);
  if (navigator) navigator->pushNamed(QStringLiteral("/login"), QVariantMap());
}

void RegisterController::showAgreementDialog() {
  BaseDialogOptions options;
  options.title = Messages::text("loginPagePleaseRead", "Please read the agreements");
  const QPointer<Navigator> navigator(&deps.navigator);
  const auto link = [&navigator](QString text, QString url, QString title) {
    return DialogLink{.text = std::move(text),
                      .open = [navigator, url = std::move(url), title = std::move(title)] {
                        if (navigator) AgreementLine::openDocument(*navigator, url, title);
                      }};
  };
  const QString userTitle = Messages::text("agreementUserAgreement", "User Agreement");
  const QString privacyTitle = Messages::text("agreementPrivacyAgreement", "Privacy Agreement");
  AgreementLine line(deps.navigator, [this] { return deps.global.isZh(); });
  options.links.push_back(link(line.userAgreementText(), Agreements::userAgreement(), userTitle));
  options.links.push_back(
      link(line.privacyAgreementText(), Agreements::privacyAgreement(), privacyTitle));
  options.confirmText = Messages::text("agreementAgree", "Agree");
  options.cancelText = Messages::text("agreementDisagree", "Disagree");
  options.onConfirm = bound([this](BaseDialog& dialog) {
    clickPrivacy(true);
    dialog.close();
  });
  options.onCancel = [](BaseDialog& dialog) { dialog.close(); };
  (void)deps.dialogs.showBaseDialog(DialogType::loginAgreements, std::move(options));
}

}  // namespace veyrun
