/*
 * Converts a scanner's NTRIP settings between JSON and optional fields. Parsing is all or nothing:
 * one field of the wrong type turns the whole answer into an error, while an absent or null one
 * just stays empty. Writing leaves empty fields out, so absent stays distinct from an empty text
 * in both directions.
 */
#include "ui/settings/rtk/RtkSettings.h"

#include <cmath>

#include "utils/WholeNumber.h"

namespace veyrun {

namespace {

// Absent or null gives none; any other non-text is a bad field.
Result<std::optional<QString>, RtkSettingsError> textField(const QJsonObject& json,
                                                           const QString& key) {
  const QJsonValue value = json.value(key);
  if (value.isUndefined() || value.isNull()) return std::optional<QString>();
  if (!value.isString()) return failure(RtkSettingsError::badField, key + " is no text");
  return std::optional<QString>(value.toString());
}

}  // namespace

Result<RtkSettings, RtkSettingsError> RtkSettings::fromJson(const QJsonValue& data) {
  if (!data.isObject()) return failure(RtkSettingsError::notAnObject, QStringLiteral("no object"));
  const QJsonObject json = data.toObject();
  RtkSettings settings;
  const QJsonValue port = json.value(QStringLiteral("port"));
  if (!port.isUndefined() && !port.isNull()) {
    // A fraction is cut off as before; a number beyond int has no port to cut down to.
    const auto whole =
        port.isDouble() ? wholeNumber<int>(std::trunc(port.toDouble())) : std::nullopt;
    // A port of 2101.7 has become 2101 by now; the text "2101" is no double and is refused.
    if (!whole) return failure(RtkSettingsError::badField, QStringLiteral("port is no number"));
    settings.port = *whole;
  }
  const auto host = textField(json, QStringLiteral("host"));
  const auto username = textField(json, QStringLiteral("username"));
  const auto password = textField(json, QStringLiteral("password"));
  const auto mountPoint = textField(json, QStringLiteral("mount_point"));
  // The loop goes over pointers, so no Result is copied. The first bad field in this order
  // supplies the error; a bad port has returned before it.
  for (const auto* field : {&host, &username, &password, &mountPoint}) {
    if (!*field) return tl::unexpected(field->error());
  }
  // Dereferencing the Result yields the inner optional, so a missing key arrives as none and not
  // as an empty text.
  settings.host = *host;
  settings.username = *username;
  settings.password = *password;
  settings.mountPoint = *mountPoint;
  return settings;
}

// Unlike toString, this carries the password, so the result does not belong in a log.
QJsonObject RtkSettings::toJson() const {
  QJsonObject json;
  if (host) json.insert(QStringLiteral("host"), *host);
  if (port) json.insert(QStringLiteral("port"), *port);
  if (username) json.insert(QStringLiteral("username"), *username);
  if (password) json.insert(QStringLiteral("password"), *password);
  if (mountPoint) json.insert(QStringLiteral("mount_point"), *mountPoint);
  return json;
}

QString RtkSettings::toString() const {
  const auto show = [](const std::optional<QString>& text) {
    return text ? *text : QStringLiteral("null");
  };
  // All four values go in through one arg() call, so a "%2" inside a host or username stays text
  // and is not replaced by a later value.
  return QStringLiteral("RtkSettings{host: %1, port: %2, username: %3, mount_point: %4}")
      .arg(show(host), port ? QString::number(*port) : QStringLiteral("null"), show(username),
           show(mountPoint));
}

}  // namespace veyrun
