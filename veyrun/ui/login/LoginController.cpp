/*
 * Signs a user in with a phone number or e-mail address and a password. An account in the route
 * argument is first written into the shared layout, so that the form base starts from it. A tap
 * shows the errors, checks the form and the agreement tick, and then starts a detached coroutine
 * with a finished request. The coroutine works on its own copies, stores the device cloud's token
 * before the user, and last pops pages until the navigator refuses.
 */
#include "ui/login/LoginController.h"

#include <QJsonDocument>
#include <QJsonObject>

#include "api/ApiAirport.h"
#include "api/ApiAuth.h"
#include "app/Global.h"
#include "app/Messages.h"
#include "route/Navigator.h"
#include "ui/login/LoginPageLayout.h"
#include "utils/Detached.h"
#include "utils/log/LogUtils.h"

namespace veyrun {
namespace {

const QString loginTag = QStringLiteral("LoginPage");
const QString mainlandDial = QStringLiteral("+86");

// The text form of an answer member: numbers without a fraction as integers.
QString memberText(const QVariant& value) {
  if (!value.isValid() || value.isNull()) return {};
  // Doubles are formatted here with 17 significant digits, so a whole value below 1e17 has neither
  // point nor exponent: 42.0 gives "42".
  if (value.typeId() == QMetaType::Double) {
    const double number = value.toDouble();
    return QString::number(number, 'g', 17);
  }
  return value.toString();
}

// Keeps a missing or null member apart from an empty one: null gives no value, while "" stays an
// empty string.
std::optional<QString> optionalMember(const QVariantMap& data, const QString& key) {
  const QVariant value = data.value(key);
  if (!value.isValid() || value.isNull()) return std::nullopt;
  return memberText(value);
}

// What a failed step leaves in the log: the message, else the body, else a fixed text.
QString failureText(const api::ResultData& result, bool withFallback) {
  if (result.message && !result.message->isEmpty()) return *result.message;
  if (result.data.isValid() && !result.data.isNull()) {
    // QVariant::toString() gives an empty string for a map, so a map body is written as one line
    // of JSON instead.
    if (result.data.typeId() == QMetaType::QVariantMap) {
      return QString::fromUtf8(
          QJsonDocument::fromVariant(result.data).toJson(QJsonDocument::Compact));
    }
    return result.data.toString();
  }
  return withFallback ? Messages::text("requestError", "Request Failed") : QString();
}

// The route may give the type as the enum's int or as a name, and names are compared
// case-sensitively. withArgument() takes whatever does not match as e-mail.
bool isPhoneAccount(const QVariant& type) {
  if (type.typeId() == QMetaType::Int) return type.toInt() == static_cast<int>(AccountType::phone);
  const QString name = type.toString();
  return name == QLatin1String("phone") || name == accountTypeName(AccountType::phone);
}

const AccountFormTexts loginTexts{.titleKey = "loginPageSignInTitle",
                                  .titleLead = "Sign in ",
                                  .byEmailKey = "loginPageByEmail",
                                  .byEmail = "Sign in by email",
                                  .byPhoneKey = "loginPageByPhone",
                                  .byPhone = "Sign in by phone number"};

}  // namespace

// The argument goes into the layout before the form is made: the phone input starts from it.
LoginController::LoginController(LoginDeps deps, QVariant argument, QObject* parent)
    : AccountFormController(withArgument(std::move(deps), argument), loginTexts, parent) {}

LoginController::~LoginController() = default;

// Static because it runs while the base class's arguments are built, before this object's members
// exist. The layout is held by reference, so the writes reach the shared object. No argument means
// an empty map and an empty account, and the layout then keeps the texts it had.
LoginDeps LoginController::withArgument(LoginDeps deps, const QVariant& argument) {
  const QVariantMap map = argument.toMap();
  const QString account = map.value(QStringLiteral("account")).toString();
  if (account.isEmpty()) return deps;
  LoginPageLayout& layout = deps.layout;
  if (isPhoneAccount(map.value(QStringLiteral("accountType")))) {
    const QString dial = map.value(QStringLiteral("dialCode")).toString();
    layout.setCurrentPhoneNumber(LoginPageLayout::numberForDialCode(dial, account));
    // Switching the mode also clears the e-mail text, so the layout is left with the route's
    // account alone.
    layout.setIsByPhone(true);
    layout.setPhoneText(account);
  } else {
    layout.setIsByPhone(false);
    layout.setEmailText(account);
  }
  return deps;
}

// Turns the mobile form off but not on again: a later call with false changes just the layout's
// screen values.
void LoginController::setTablet(bool tablet) {
  formDeps.layout.setScreen(tablet);
  if (tablet && isMobile()) setMobile(false);
}

void LoginController::signUp() {
  formDeps.navigator.pushNamed(QStringLiteral("/register"), QVariantMap());
}

// By phone, a number must have been reported and have passed; by e-mail, the phone entry is not
// looked at.
bool LoginController::formValid() const {
  if (!passwordAndEmailValid()) return false;
  return !formDeps.layout.isByPhone() || (enteredNumber().has_value() && enteredNumberValid());
}

QVariantMap LoginController::request() const {
  QVariantMap fields{{"password", password()}};
  if (formDeps.layout.isByPhone()) {
    fields.insert("phone", LoginPageLayout::getActualPhoneNumber(enteredNumber()));
    const QString dial = dialCode();
    // Left out for mainland China: "+86" adds no field, "+1" adds dial_code "+1", and an empty
    // code is sent as "".
    if (dial != mainlandDial) fields.insert("dial_code", dial);
  } else {
    fields.insert("email", formDeps.layout.emailText());
  }
  return fields;
}

void LoginController::tapLogin() {
  Q_EMIT unfocusRequested();
  // The errors are switched on before the check, so a refused tap also shows which fields are
  // wrong.
  showAllErrors();
  const LoginPageLayout& layout = formDeps.layout;
  if (!formValid()) {
    // The password stays out of the log.
    LogUtils::i(loginTag, QStringLiteral("tapLogin"),
                QStringLiteral("表单校验失败\n手机: ") + layout.phoneText() +
                    QStringLiteral("\n邮箱: ") + layout.emailText());
    return;
  }
  if (agreed()) {
    // The form is read now, while the screen exists; the coroutine gets the finished map.
    detach(authLogin(formDeps, request()));
    return;
  }
  LogUtils::i(loginTag, QStringLiteral("tapLogin"), QStringLiteral("服务协议未勾选"));
  askForAgreement();
}

// Both answers set the tick and log it. Neither starts the sign-in, so after agreeing the user
// taps the button again.
void LoginController::askForAgreement() {
  showAgreementDialog(
      [this] {
        clickPrivacy(true);
        LogUtils::i(loginTag, QStringLiteral("tapLogin"), QStringLiteral("确认同意服务协议"));
      },
      [this] {
        clickPrivacy(false);
        LogUtils::i(loginTag, QStringLiteral("tapLogin"), QStringLiteral("取消同意服务协议"));
      });
}

// Takes its parameters by value so that they live in the coroutine's frame across each wait. A
// failed step is logged and ends it, and nothing is stored until both requests have succeeded.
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
  // The second request is made with this token, so without it there is nothing to exchange.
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
  // An answer without a token passes on no value, not an empty string.
  std::optional<QString> cloudToken = optionalMember(exchanged, QStringLiteral("token"));
  auto storingToken = deps.global.setToken(std::move(cloudToken));
  // Waiting here has the cloud token handed over before the user is set and saved.
  co_await std::move(storingToken);
  deps.global.setUser(signedIn);
  auto storingUser = deps.global.saveUser();
  co_await std::move(storingUser);
  // Read again after the wait, and checked because there may be no user by then; the log line then
  // ends without a name.
  const auto& user = deps.global.user();
  LogUtils::i(
      loginTag, QStringLiteral("authLogin"),
      QStringLiteral("已登录用户") + (user ? user->nickname.value_or(QString()) : QString()));
  // The condition does the work: each pass pops one page, until pop() returns false.
  while (deps.navigator.pop()) {
  }
}

}  // namespace veyrun
