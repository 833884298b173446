#include "ui/login/LoginController.h"

#include <QJsonDocument>
#include <QJsonObject>

#include "api/ApiAirport.h"
#include "api/ApiAuth.h"
#include "app/Agreements.h"
#include "app/Global.h"
#include "app/Messages.h"
#include "flavors/Flavor.h"
#include "route/Navigator.h"
#include "ui/login/LoginPageLayout.h"
#include "ui/my/privacy/AgreementLine.h"
#include "utils/Detached.h"
#include "utils/log/LogUtils.h"
#include "widgets/dialog/OvDialog.h"
#include "widgets/intl_input_phone_number/src/widgets/InputWidgetState.h"

namespace veyrun {
namespace {

const QString loginTag = QStringLiteral("LoginPage");
const QString mainlandDial = QStringLiteral("+86");

// The text form of an answer member: numbers without a fraction as integers.
QString memberText(const QVariant& value) {
  if (!value.isValid() || value.isNull()) return {};
  if (value.typeId() == QMetaType::Double) {
    const double number = value.toDouble();
    return QString::number(number, 'g', 17);
  }
  return value.toString();
}

std::optional<QString> optionalMember(const QVariantMap& data, const QString& key) {
  const QVariant value = data.value(key);
  if (!value.isValid() || value.isNull()) return std::nullopt;
  return memberText(value);
}

// What a failed step leaves in the log: the message, else the body, else a fixed text.
QString failureText(const api::ResultData& result, bool withFallback) {
  if (result.message && !result.message->isEmpty()) return *result.message;
  if (result.data.isValid() && !result.data.isNull()) {
    if (result.data.typeId() == QMetaType::QVariantMap) {
      return QString::fromUtf8(
          QJsonDocument::fromVariant(result.data).toJson(QJsonDocument::Compact));
    }
    return result.data.toString();
  }
  return withFallback ? Messages::text("requestError", "Request Failed") : QString();
}

bool isPhoneAccount(const QVariant& type) {
  if (type.typeId() == QMetaType::Int) return type.toInt() == static_cast<int>(AccountType::phone);
  const QString name = type.toString();
  return name == QLatin1String("phone") || name == accountTypeName(AccountType::phone);
}

}  // namespace

LoginController::LoginController(LoginDeps deps, QVariant argument, QObject* parent)
    : QObject(parent), deps(std::move(deps)) {
  applyArgument(argument);
  makePhoneInput();
}

LoginController::~LoginController() = default;

void LoginController::applyArgument(const QVariant& argument) {
  const QVariantMap map = argument.toMap();
  const QString account = map.value(QStringLiteral("account")).toString();
  if (account.isEmpty()) return;
  if (isPhoneAccount(map.value(QStringLiteral("accountType")))) {
    const QString dial = map.value(QStringLiteral("dialCode")).toString();
    deps.layout.setCurrentPhoneNumber(LoginPageLayout::numberForDialCode(dial, account));
    deps.layout.setIsByPhone(true);
    deps.layout.setPhoneText(account);
  } else {
    deps.layout.setIsByPhone(false);
    deps.layout.setEmailText(account);
  }
}

void LoginController::makePhoneInput() {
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

QObject* LoginController::phoneInput() const {
  return input;
}

void LoginController::setState(State next) {
  if (next == state) return;
  state = std::move(next);
  Q_EMIT stateChanged();
}

QString LoginController::emailError() const {
  if (!state.emailTouched && !state.showAllErrors) return {};
  return LoginPageLayout::validateEmail(deps.layout.emailText()).value_or(QString());
}

QString LoginController::passwordError() const {
  if (!state.passwordTouched && !state.showAllErrors) return {};
  return LoginPageLayout::validatePwd(state.password).value_or(QString());
}

QString LoginController::titleText() const {
  const QString company = F::company();
  return Messages::text("loginPageSignInTitle", QStringLiteral("Sign in ") + company, {company});
}

QString LoginController::description1() const {
  const QString company = F::company();
  return Messages::text("loginPageDescription1", company + QStringLiteral(" account can authorize"),
                        {company});
}

QString LoginController::description2() const {
  const QString company = F::company();
  return Messages::text(
      "loginPageDescription2",
      QStringLiteral("and sign in to all ") + company + QStringLiteral(" products"), {company});
}

QString LoginController::appName() const {
  return F::title();
}

QString LoginController::versionText() const {
  return deps.global.packageInfo().version;
}

QString LoginController::modeSwitchText() const {
  return deps.layout.isByPhone() ? Messages::text("loginPageByEmail", "Sign in by email")
                                 : Messages::text("loginPageByPhone", "Sign in by phone number");
}

void LoginController::setTablet(bool tablet) {
  deps.layout.setScreen(tablet);
  if (!tablet || !state.isMobile) return;
  State next = state;
  next.isMobile = false;
  setState(next);
}

void LoginController::setEmail(const QString& text) {
  deps.layout.setEmailText(text);
  State next = state;
  next.emailTouched = true;
  setState(next);
  Q_EMIT stateChanged();
}

void LoginController::setPassword(const QString& text) {
  State next = state;
  next.password = text;
  next.passwordTouched = true;
  setState(next);
}

void LoginController::toggleMode() {
  deps.layout.setIsByPhone(!deps.layout.isByPhone());
  Q_EMIT stateChanged();
}

void LoginController::forgetPassword() {
  deps.navigator.pushNamed(QStringLiteral("/forget"), QVariantMap());
}

void LoginController::signUp() {
  deps.navigator.pushNamed(QStringLiteral("/register"), QVariantMap());
}

void LoginController::clickPrivacy(bool agreed) {
  State next = state;
  next.agreed = agreed;
  setState(next);
}

bool LoginController::formValid() const {
  if (LoginPageLayout::validatePwd(state.password)) return false;
  if (deps.layout.isByPhone()) return entered.has_value() && enteredValid;
  return !LoginPageLayout::validateEmail(deps.layout.emailText());
}

QVariantMap LoginController::request() const {
  QVariantMap fields{{"password", state.password}};
  if (deps.layout.isByPhone()) {
    fields.insert("phone", LoginPageLayout::getActualPhoneNumber(entered));
    const QString dial = entered ? entered->dialCode().value_or(QString()) : QString();
    if (dial != mainlandDial) fields.insert("dial_code", dial);
  } else {
    fields.insert("email", deps.layout.emailText());
  }
  return fields;
}

void LoginController::tapLogin() {
  Q_EMIT unfocusRequested();
  State next = state;
  next.showAllErrors = true;
  setState(next);
  if (!formValid()) {
    // The password stays out of the log.
    LogUtils::i(loginTag, QStringLiteral("tapLogin"),
                QStringLiteral("表单校验失败\n手机: ") + deps.layout.phoneText() +
                    QStringLiteral("\n邮箱: ") + deps.layout.emailText());
    return;
  }
  if (state.agreed) {
    detach(authLogin(deps, request()));
    return;
  }
  LogUtils::i(loginTag, QStringLiteral("tapLogin"), QStringLiteral("服务协议未勾选"));
  showAgreementDialog();
}

void LoginController::showAgreementDialog() {
  // The agreement line's two links, without its tick and lead text.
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
    LogUtils::i(loginTag, QStringLiteral("tapLogin"), QStringLiteral("确认同意服务协议"));
    dialog.close();
  });
  options.onCancel = bound([this](BaseDialog& dialog) {
    clickPrivacy(false);
    LogUtils::i(loginTag, QStringLiteral("tapLogin"), QStringLiteral("取消同意服务协议"));
    dialog.close();
  });
  (void)deps.dialogs.showBaseDialog(DialogType::loginAgreements, std::move(options));
}

QCoro::Task<> LoginController::authLogin(LoginDeps deps, QVariantMap request) {
  // Every awaited call is made into a name first: GCC 12 mishandles temporaries of an awaited
  // expression. The screen may close meanwhile; nothing below touches it.
  auto signingIn = api::ApiAuth::login(std::move(request));
  const api::ResultData login = co_await std::move(signingIn);
  if (!login.isSuccess) {
    LogUtils::e(loginTag, QStringLiteral("authLogin"),
                QStringLiteral("登录失败") + failureText(login, true));
    co_return;
  }
  LogUtils::i(loginTag, QStringLiteral("authLogin"), QStringLiteral("登录成功"));
  const User signedIn = User::fromLoginData(
      QJsonObject::fromVariantMap(login.data.toMap().value(QStringLiteral("data")).toMap()));
  if (!signedIn.token) {
    LogUtils::e(loginTag, QStringLiteral("authLogin"),
                QStringLiteral("登录失败: the answer has no token"));
    co_return;
  }
  auto exchanging = api::AirportApi::getToken(*signedIn.token);
  const api::ResultData exchange = co_await std::move(exchanging);
  if (!exchange.isSuccess) {
    LogUtils::e(loginTag, QStringLiteral("authLogin"),
                QStringLiteral("getToken失败,") + failureText(exchange, false));
    co_return;
  }
  const QVariantMap exchanged = exchange.data.toMap().value(QStringLiteral("data")).toMap();
  std::optional<QString> cloudToken = optionalMember(exchanged, QStringLiteral("token"));
  auto storingToken = deps.global.setToken(std::move(cloudToken));
  co_await std::move(storingToken);
  deps.global.setUser(signedIn);
  auto storingUser = deps.global.saveUser();
  co_await std::move(storingUser);
  const auto& user = deps.global.user();
  LogUtils::i(
      loginTag, QStringLiteral("authLogin"),
      QStringLiteral("已登录用户") + (user ? user->nickname.value_or(QString()) : QString()));
  while (deps.navigator.pop()) {
  }
}

}  // namespace veyrun
