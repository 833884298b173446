/*
 * Builds a scanner record from stored JSON or from the text of an NFC tag, and writes it back as
 * JSON or as a log line with the password masked.
 */
#include "slam/models/BaseSlamDevice.h"

#include <QJsonValue>
#include <QStringList>

namespace veyrun {
namespace {

QJsonValue jsonOf(const std::optional<QString>& text) {
  return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

QString textOrNull(const std::optional<QString>& text) {
  return text ? *text : QStringLiteral("null");
}

}  // namespace

RecordResult<BaseSlamDevice> BaseSlamDevice::map(const QJsonObject& json) {
  JsonReader reader(json);
  BaseSlamDevice device;
  device.ssid = reader.optionalText("ssid");
  device.password = reader.optionalText("password");
  device.sn = reader.optionalText("sn");
  device.name = reader.optionalText("name");
  if (!device.name || device.name->isEmpty()) device.name = device.ssid;
  return reader.finish(device);
}

QJsonObject BaseSlamDevice::toMap() const {
  return {{"ssid", jsonOf(ssid)},
          {"password", jsonOf(password)},
          {"sn", jsonOf(sn)},
          {"name", jsonOf(name)}};
}

Result<BaseSlamDevice, NfcTextError> BaseSlamDevice::fromString(const QString& text) {
  // Empty parts count as items, so "ap;pw;;S1;7" has the five needed. The third item is not read,
  // and items after the fifth are ignored.
  const QStringList items = text.split(';');
  if (items.size() < 5) {
    return failure(NfcTextError::tooFewItems,
                   QStringLiteral("NFC text has %1 items, 5 needed").arg(items.size()));
  }
  bool whole = false;
  // Only the check matters, the number is dropped: " 7 " passes, "7.5" or an empty item fails.
  items[4].trimmed().toLongLong(&whole);
  if (!whole) {
    return failure(NfcTextError::notWholeNumber,
                   QStringLiteral("fifth NFC item is not a whole number"));
  }
  BaseSlamDevice device;
  device.ssid = items[0];
  device.password = items[1];
  device.sn = items[3];
  // Present but empty, not absent: toString shows nothing instead of "null", and a trip through
  // toMap and map turns it into the ssid.
  device.name = QString();
  return device;
}

QString BaseSlamDevice::toString() const {
  const QString masked = password ? QStringLiteral("***") : QStringLiteral("null");
  return QStringLiteral("BaseSlamDevice{name: %1, ssid: %2, password: %3, sn: %4}")
      .arg(textOrNull(name), textOrNull(ssid), masked, textOrNull(sn));
}

}  // namespace veyrun
