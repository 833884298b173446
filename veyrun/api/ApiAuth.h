#pragma once

#include <optional>

#include <QString>
#include <QVariantMap>

#include <qcoro/qcorotask.h>

#include "api/ResultData.h"

namespace veyrun::api {

// How a request names the account: a phone number with its dial code, or an e-mail address.
struct AccountId {
  std::optional<QString> phone;  // the national number
  QString dialCode;
  std::optional<QString> email;
  // The password change names every dial code, "+86" too.
  bool alwaysDialCode = false;

  // "phone" (with "dial_code" unless it is "+86" and not always wanted), or "email".
  [[nodiscard]] QVariantMap fields() const;
};

// The user service's endpoints: form-encoded POSTs on the user-service base address.
class ApiAuth {
 public:
  static constexpr const char* actionRegister = "register";
  static constexpr const char* actionResetPassword = "reset_pwd";

  // params: "password" and the account's fields.
  [[nodiscard]] static QCoro::Task<ResultData> login(QVariantMap params);
  [[nodiscard]] static QCoro::Task<ResultData> registerAccount(AccountId account, QString password,
                                                               QString validateCode);
  [[nodiscard]] static QCoro::Task<ResultData> getValidateCode(QString phone, QString action,
                                                               std::optional<QString> dialCode);
  [[nodiscard]] static QCoro::Task<ResultData> getEmailValidateCode(QString email, QString action);
  [[nodiscard]] static QCoro::Task<ResultData> checkValid(AccountId account, QString validateCode);
  [[nodiscard]] static QCoro::Task<ResultData> resetPassword(AccountId account,
                                                             QString validateCode,
                                                             QString password);
  [[nodiscard]] static QCoro::Task<ResultData> changePassword(AccountId account,
                                                              QString oldPassword,
                                                              QString newPassword);
  // The account's deletion on the installation's endpoint `path` of the user service.
  [[nodiscard]] static QCoro::Task<ResultData> deleteAccount(QString path, AccountId account);
};

}  // namespace veyrun::api
