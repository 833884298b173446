/*
 * Converts the signed-in user between its stored JSON, two service answers and a log text, and
 * merges a newer record into an older one. The readers share lenient helpers that turn numbers and
 * booleans into text instead of failing, so a malformed answer gives empty or unset fields rather
 * than an error. `copyWith` relies on that difference between unset and set.
 */
#include "model/User.h"

#include <QJsonValue>

namespace veyrun {
namespace {

// Seventeen digits keep a numeric id or phone in plain form: 13800138000 gives "13800138000", not
// an exponent. Null, absent, array and object values give an empty text.
QString textOf(const QJsonValue& value) {
  if (value.isString()) return value.toString();
  if (value.isDouble()) return QString::number(value.toDouble(), 'g', 17);
  if (value.isBool()) return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
  return {};
}

// Only null and absent count as unset; an array or object comes back as a set but empty text.
std::optional<QString> optionalText(const QJsonObject& json, const QString& key) {
  const auto value = json.value(key);
  if (value.isNull() || value.isUndefined()) return std::nullopt;
  return textOf(value);
}

// An unset field is written as an explicit null, which `optionalText` reads back as unset.
QJsonValue jsonOf(const std::optional<QString>& text) {
  return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

}  // namespace

User User::fromJson(const QJsonObject& json) {
  return {
      .id = textOf(json.value("id")),
      .phone = textOf(json.value("phone")),
      .token = optionalText(json, "token"),
      .nickname = optionalText(json, "nickname"),
      .permission = optionalText(json, "permission"),
      .dialCode = optionalText(json, "dialCode"),
      .email = optionalText(json, "email"),
  };
}

QJsonObject User::toJson() const {
  return {
      {"id", id},
      {"phone", phone},
      {"token", jsonOf(token)},
      {"nickname", jsonOf(nickname)},
      {"permission", jsonOf(permission)},
      {"dialCode", jsonOf(dialCode)},
      {"email", jsonOf(email)},
  };
}

User User::fromLoginData(const QJsonObject& json) {
  // Kept optional through the lower-casing, so an absent e-mail stays unset and `copyWith` does
  // not overwrite an earlier one.
  const std::optional<QString> email = optionalText(json, "email");
  return {
      .id = textOf(json.value("id")),
      .phone = textOf(json.value("phone")),
      .token = optionalText(json, "token"),
      .nickname = optionalText(json, "nickname"),
      .permission = optionalText(json, "permission"),
      .dialCode = optionalText(json, "dial_code"),
      .email = email ? std::optional<QString>(email->toLower()) : std::nullopt,
  };
}

// The empty id and unset dial code let `copyWith` keep those of the user this profile is merged
// into.
User User::fromAirportData(const QJsonObject& json) {
  return {
      .id = {},
      .phone = textOf(json.value("mobile")),
      .token = optionalText(json, "auth_token"),
      .nickname = optionalText(json, "name"),
      .permission = optionalText(json, "permissions"),
      .dialCode = std::nullopt,
      .email = optionalText(json, "email"),
  };
}

// For id and phone, empty means unset; for the optional fields, only a missing value does. So an
// empty phone in `other` keeps the old phone, while a token set to an empty text replaces the old
// token. A merge can't return an optional field to unset.
User User::copyWith(const User& other) const {
  return {
      .id = other.id.isEmpty() ? id : other.id,
      .phone = other.phone.isEmpty() ? phone : other.phone,
      .token = other.token ? other.token : token,
      .nickname = other.nickname ? other.nickname : nickname,
      .permission = other.permission ? other.permission : permission,
      .dialCode = other.dialCode ? other.dialCode : dialCode,
      .email = other.email ? other.email : email,
  };
}

QString User::toString() const {
  // Prints unset as "null", so the log tells it from an empty text.
  const auto shown = [](const std::optional<QString>& text) {
    return text.value_or(QStringLiteral("null"));
  };
  return QStringLiteral("User{id: ") + id + QStringLiteral(", phone: ") + phone +
         QStringLiteral(", nickname: ") + shown(nickname) + QStringLiteral(", dialCode: ") +
         shown(dialCode) + QStringLiteral(", email: ") + shown(email) + QStringLiteral("}");
}

// Whatever is not `phone` is named as e-mail, so a new account type needs its own branch here.
QString accountTypeName(AccountType type) {
  return type == AccountType::phone ? QStringLiteral("AccountType.phone")
                                    : QStringLiteral("AccountType.email");
}

}  // namespace veyrun
