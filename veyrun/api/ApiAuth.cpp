/*
 * Sends the account requests to the user service. Each method chooses a path and builds a flat
 * parameter map, to which withFields adds the account's own fields; userService then posts it to
 * the address the global state holds at that moment. The answer goes back to the caller unread.
 */
#include "api/ApiAuth.h"

#include "api/HttpManager.h"
#include "app/Global.h"

namespace veyrun::api {
namespace {

const QString mainlandDialCode = QStringLiteral("+86");

QCoro::Task<ResultData> userService(QString path, QVariantMap params) {
  return HttpManager::getInstance(Global::instance().cloudUrl())
      .post(std::move(path), {.params = std::move(params)});
}

QVariantMap withFields(QVariantMap params, const QVariantMap& more) {
  // Inserting a map overwrites equal keys, so an account field would win over a request field of
  // the same name.
  params.insert(more);
  return params;
}

}  // namespace

QVariantMap AccountId::fields() const {
  // The phone wins when both are set; with neither, an empty "email" is sent. Dial code "+49" is
  // added beside the phone, while "+86" is added only with alwaysDialCode.
  if (phone) {
    QVariantMap map{{"phone", *phone}};
    if (alwaysDialCode || dialCode != mainlandDialCode) map.insert("dial_code", dialCode);
    return map;
  }
  return {{"email", email.value_or(QString())}};
}

QCoro::Task<ResultData> ApiAuth::login(QVariantMap params) {
  return userService(QStringLiteral("/user/login4client"), std::move(params));
}

QCoro::Task<ResultData> ApiAuth::registerAccount(AccountId account, QString password,
                                                 QString validateCode) {
  return userService(
      QStringLiteral("/user/register"),
      withFields({{"password", password}, {"validate", validateCode}}, account.fields()));
}

QCoro::Task<ResultData> ApiAuth::getValidateCode(QString phone, QString action,
                                                 std::optional<QString> dialCode) {
  QVariantMap params{{"phone", phone}, {"action", action}};
  // Absent and empty differ on the wire: no dial code sends an empty "dial_code", "+86" leaves the
  // field out, and another code such as "+49" is sent as it is.
  if (!dialCode) {
    params.insert("dial_code", QString());
  } else if (*dialCode != mainlandDialCode) {
    params.insert("dial_code", *dialCode);
  }
  return userService(QStringLiteral("/common/smsValid"), std::move(params));
}

QCoro::Task<ResultData> ApiAuth::getEmailValidateCode(QString email, QString action) {
  return userService(QStringLiteral("/common/emailValid"), {{"email", email}, {"action", action}});
}

QCoro::Task<ResultData> ApiAuth::checkValid(AccountId account, QString validateCode) {
  // The action is fixed to the password reset, so this call is not meant for a registration code.
  return userService(
      QStringLiteral("/common/checkValid"),
      withFields({{"validate", validateCode}, {"action", actionResetPassword}}, account.fields()));
}

QCoro::Task<ResultData> ApiAuth::resetPassword(AccountId account, QString validateCode,
                                               QString password) {
  return userService(
      QStringLiteral("/user/resetPwd"),
      withFields({{"validate", validateCode}, {"password", password}}, account.fields()));
}

QCoro::Task<ResultData> ApiAuth::changePassword(AccountId account, QString oldPassword,
                                                QString newPassword) {
  // alwaysDialCode is not set here; the caller sets it in the account.
  return userService(
      QStringLiteral("/user/editPwd"),
      withFields({{"password", oldPassword}, {"new_password", newPassword}}, account.fields()));
}

QCoro::Task<ResultData> ApiAuth::deleteAccount(QString path, AccountId account) {
  // A path given without its leading slash is accepted: "user/x" is sent as "/user/x".
  if (!path.startsWith(QLatin1Char('/'))) path.prepend(QLatin1Char('/'));
  return userService(std::move(path), account.fields());
}

}  // namespace veyrun::api
