/*
 * Builds the preview clients' settings from the app's global state, rewriting the broker address
 * and reading the password suffix; the other fields keep their defaults.
 */
#include "slam/helper/MqttSettings.h"

#include <QLoggingCategory>
#include <QUrl>

#include "app/Global.h"

namespace veyrun {
namespace {

Q_LOGGING_CATEGORY(lcMqttSettings, "veyrun.live.mqtt")

}  // namespace

QString MqttSettings::serverUriFromIot(const QString& iotUrl) {
  const QUrl url(iotUrl);
  // Text that is not an mqtt URL with a host is returned unchanged.
  if (url.scheme() != QStringLiteral("mqtt") || url.host().isEmpty()) return iotUrl;
  return QStringLiteral("tcp://%1:%2").arg(url.host()).arg(url.port(1883));
}

MqttSettings MqttSettings::fromGlobal(Global& global) {
  MqttSettings settings;
  settings.serverUri = serverUriFromIot(global.iotUrl());
  settings.passwordSuffix =
      global.prefs().text(QString::fromLatin1(passwordSuffixKey)).value_or(QString());
  // A missing preference and an empty one both end here.
  if (settings.passwordSuffix.isEmpty()) {
    qCWarning(lcMqttSettings) << "no MQTT password suffix is set in" << passwordSuffixKey
                              << "; the broker will refuse the preview clients";
  }
  return settings;
}

}  // namespace veyrun
