/*
 * Turns a scanner's calibration version record into JSON text, back from a JSON object, and into a
 * readable line.
 */
#include "slam/helper/CalibVersion.h"

#include <cmath>
#include <optional>

#include <QJsonArray>
#include <QJsonDocument>

#include "utils/WholeNumber.h"

namespace veyrun {
namespace {

std::optional<qint64> versionNumber(const QJsonValue& value) {
  if (!value.isDouble()) return std::nullopt;
  const double number = value.toDouble();
  // Exact in a double, and whole.
  if (std::fabs(number) > 9007199254740992.0) return std::nullopt;
  return wholeNumber<qint64>(number);
}

}  // namespace

QString CalibVersion::toJsonText() const {
  // Wrapped in a one-element array so that Qt quotes and escapes the text; mid() below then cuts
  // off the two brackets.
  const QByteArray name = QJsonDocument(QJsonArray{serialNo}).toJson(QJsonDocument::Compact);
  return QStringLiteral("{\"version\":%1,\"serialNo\":%2,\"currentVersion\":%3}")
      .arg(version)
      .arg(QString::fromUtf8(name.mid(1, name.size() - 2)))
      .arg(currentVersion);
}

CalibResult<CalibVersion> CalibVersion::fromJson(const QJsonObject& json) {
  const QJsonValue serial = json.value(QStringLiteral("serialNo"));
  const auto version = versionNumber(json.value(QStringLiteral("version")));
  const auto current = versionNumber(json.value(QStringLiteral("currentVersion")));
  // A missing key yields an undefined value, neither text nor number, and so fails like one of the
  // wrong type.
  if (!serial.isString() || !version || !current) {
    return failure(CalibErrorCode::badRecord,
                   QStringLiteral("a calibration record needs serialNo, version and "
                                  "currentVersion"));
  }
  return CalibVersion{
      .version = *version, .serialNo = serial.toString(), .currentVersion = *current};
}

QString CalibVersion::toString() const {
  return QStringLiteral("设备%1 标定文件 ，最新版本%2, 当前版本%3")
      .arg(serialNo)
      .arg(version)
      .arg(currentVersion);
}

}  // namespace veyrun
