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

  bool operator==(const User&) const = default;
};

[[nodiscard]] QString accountTypeName(AccountType type);

}  // namespace veyrun
