/*
 * Reads and writes the stored CORS choice as JSON and reads stored caster accounts. Both readers
 * pass through one parse step that accepts nothing but a JSON object, then check field types
 * before they build a value, so a caller gets a complete record or an error.
 */
#include "kavo/data/models/cors/CorsSettings.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include "utils/OrderedJson.h"

namespace kavo {
namespace {

veyrun::Result<QJsonObject, CorsDecodeError> objectOf(const QByteArray& text) {
  QJsonParseError parseError{};
  const QJsonDocument document = QJsonDocument::fromJson(text, &parseError);
  // An array such as [1] parses without an error, so the object test is needed as well.
  if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
    return veyrun::failure(CorsDecodeError::invalid, QStringLiteral("not a JSON object"));
  }
  return document.object();
}

}  // namespace

QByteArray CorsSettings::toJsonText() const {
  const QString mode = mountPointMode == MountPointInputMode::auto_ ? QStringLiteral("auto")
                                                                    : QStringLiteral("manual");
  // QJsonObject sorts its keys and would put "server" last; the ordered writer keeps the sequence
  // given here.
  return veyrun::OrderedJson::object(
             {{QStringLiteral("server"), QJsonValue(server)},
              {QStringLiteral("mountPointMode"), QJsonValue(mode)},
              {QStringLiteral("mountPointName"), QJsonValue(mountPointName)}})
      .text();
}

veyrun::Result<CorsSettings, CorsDecodeError> CorsSettings::fromJsonText(const QByteArray& text) {
  auto object = objectOf(text);
  if (!object) return tl::unexpected(object.error());
  const QJsonValue server = object->value(QStringLiteral("server"));
  const QJsonValue name = object->value(QStringLiteral("mountPointName"));
  if (!server.isString() || !name.isString()) {
    return veyrun::failure(CorsDecodeError::invalid,
                           QStringLiteral("\"server\" and \"mountPointName\" must be texts"));
  }
  // A missing mode, or one that is not a text, becomes an empty text here and ends in the
  // unknown-mode failure below.
  const QString mode = object->value(QStringLiteral("mountPointMode")).toString();
  CorsSettings settings{.server = server.toString(),
                        .mountPointMode = MountPointInputMode::auto_,
                        .mountPointName = name.toString()};
  // The comparison is case-sensitive: "manual" is taken, "Manual" fails.
  if (mode == QStringLiteral("manual")) {
    settings.mountPointMode = MountPointInputMode::manual;
  } else if (mode != QStringLiteral("auto")) {
    return veyrun::failure(CorsDecodeError::invalid,
                           QStringLiteral("unknown mount-point mode \"%1\"").arg(mode));
  }
  return settings;
}

veyrun::Result<JsonAccount, CorsDecodeError> JsonAccount::fromJsonText(const QByteArray& text) {
  auto object = objectOf(text);
  if (!object) return tl::unexpected(object.error());
  const QJsonValue username = object->value(QStringLiteral("username"));
  const QJsonValue password = object->value(QStringLiteral("password"));
  // A null or absent password still makes an account, with no password set, while a number such as
  // 5 fails. An empty text counts as a password that is present.
  if (!username.isString() ||
      !(password.isString() || password.isNull() || password.isUndefined())) {
    return veyrun::failure(CorsDecodeError::invalid, QStringLiteral("not a caster account"));
  }
  JsonAccount account{.username = username.toString(), .password = std::nullopt};
  if (password.isString()) account.password = password.toString();
  return account;
}

QString JsonAccount::toString() const {
  return QStringLiteral("JsonAccount{username: ") + username + QStringLiteral("}");
}

}  // namespace kavo
