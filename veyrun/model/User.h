#pragma once

#include <optional>

#include <QJsonObject>
#include <QString>

namespace veyrun {

// How the signed-in user signed up.
enum class AccountType { phone, email };
// Events of the login stream.
enum class LoginStatus { login, logout };

// The signed-in user of the cloud account. The token is a credential: the
// record is kept only in the secure store and in memory.
struct User {
  QString id;
  QString phone;
  std::optional<QString> token;
  std::optional<QString> nickname;
  std::optional<QString> permission;
  std::optional<QString> dialCode;
  std::optional<QString> email;

  // "id" and "phone" as text (empty when absent), the rest optional texts.
  [[nodiscard]] static User fromJson(const QJsonObject& json);
  [[nodiscard]] QJsonObject toJson() const;
  // The user service's login answer ("data" of the envelope): "id", "phone", "token",
  // "nickname", "permission", "dial_code" and "email", the e-mail in lower case.
  [[nodiscard]] static User fromLoginData(const QJsonObject& json);
  // The device cloud's profile: "mobile", "auth_token", "name", "permissions", "email";
  // id and dial code stay unset.
  [[nodiscard]] static User fromAirportData(const QJsonObject& json);
  // This user updated by `other`: each field that is set there wins. An empty phone of `other`
  // keeps this phone, so a profile without "mobile" never signs a phone user out.
  [[nodiscard]] User copyWith(const User& other) const;
  // The log form; it leaves out the token and the permission.
  [[nodiscard]] QString toString() const;

  bool operator==(const User&) const = default;
};

[[nodiscard]] QString accountTypeName(AccountType type);

}  // namespace veyrun
