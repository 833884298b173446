/*
 * Writes device reports and reads the cloud's reply envelope. fromBody parses the bytes and passes
 * the object to fromJson, which holds the checks on its members. Both toJsonText methods go
 * through OrderedJson because a QJsonObject would sort the keys.
 */
#include "orvel_aiot/model/Models.h"

#include <cmath>
#include <limits>

#include <QJsonDocument>
#include <QJsonParseError>

#include "utils/OrderedJson.h"
#include "utils/WholeNumber.h"

namespace orvel_aiot {

QByteArray DeviceInfo::toJsonText() const {
  return veyrun::OrderedJson::object(
             {{QStringLiteral("serial_no"), QJsonValue(serialNo)},
              {QStringLiteral("device_type_name"), QJsonValue(deviceTypeName)},
              {QStringLiteral("device_attribute_data"), QJsonValue(deviceAttributeData)}})
      .text();
}

veyrun::Result<ResultData, ResultError> ResultData::fromJson(const QJsonValue& json) {
  if (!json.isObject())
    return veyrun::failure(ResultError::notAnObject, QStringLiteral("the reply is no JSON object"));
  const QJsonObject object = json.toObject();
  const QJsonValue status = object.value(QStringLiteral("status"));
  // A status sent as text, such as "0", is refused and not converted.
  const auto number =
      status.isDouble() ? veyrun::wholeNumber<int>(status.toDouble()) : std::nullopt;
  // Covers a missing status, one of another type and a number that wholeNumber does not accept.
  if (!number) {
    return veyrun::failure(ResultError::badStatus, QStringLiteral("\"status\" is no integer"));
  }
  ResultData result;
  result.status = *number;
  const QJsonValue message = object.value(QStringLiteral("message"));
  // A message of another type is dropped without an error, so within an object only the status can
  // make reading fail.
  if (message.isString()) result.message = message.toString();
  // Kept as it came, whatever its type; a missing key leaves it undefined, which is distinct from
  // null.
  result.data = object.value(QStringLiteral("data"));
  return result;
}

veyrun::Result<ResultData, ResultError> ResultData::fromBody(const QByteArray& body) {
  QJsonParseError parseError{};
  const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
  // The second test is needed because a top-level array parses without an error.
  if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
    return veyrun::failure(ResultError::notAnObject, QStringLiteral("the reply is no JSON object"));
  }
  return fromJson(document.object());
}

QByteArray ResultData::toJsonText() const {
  // An absent message and undefined data are both written as null, so data that was missing comes
  // back as null when this text is read again.
  return veyrun::OrderedJson::object(
             {{QStringLiteral("status"), QJsonValue(status)},
              {QStringLiteral("message"), message ? QJsonValue(*message) : QJsonValue()},
              {QStringLiteral("data"), data.isUndefined() ? QJsonValue() : data}})
      .text();
}

}  // namespace orvel_aiot
