/*
 * Converts a position between the struct, its JSON object and a Qt Positioning fix. toJson and
 * fromJson share the same keys, so a stored position can be read back. Optional readings that are
 * missing become 0, so a 0 may mean no reading as well as a real zero.
 */
#include "utils/location/LocationPosition.h"

#include <cmath>

#include <QJsonValue>

namespace veyrun {
namespace {
double numberOr(const QJsonObject& json, const char* key) {
  return json.value(key).toDouble(0);
}
// Qt reports NaN for an attribute the fix lacks. NaN never equals itself, so keeping it would make
// two copies of one position differ under the defaulted operator==.
double attribute(const QGeoPositionInfo& info, QGeoPositionInfo::Attribute which) {
  const double value = info.attribute(which);
  return std::isnan(value) ? 0 : value;
}
}  // namespace

QJsonObject LocationPosition::toJson() const {
  return {
      {"longitude", longitude},
      {"latitude", latitude},
      {"timestamp", static_cast<double>(timestamp)},
      {"accuracy", accuracy},
      {"altitude", altitude},
      {"altitude_accuracy", altitudeAccuracy},
      {"floor", floor ? QJsonValue(*floor) : QJsonValue(QJsonValue::Null)},
      {"heading", heading},
      {"heading_accuracy", headingAccuracy},
      {"speed", speed},
      {"speed_accuracy", speedAccuracy},
      {"is_mocked", isMocked},
  };
}

std::optional<LocationPosition> LocationPosition::fromJson(const QJsonObject& json) {
  // Coordinates get no fallback: 0, 0 is a real place and would pass for a position.
  if (!json.value("latitude").isDouble() || !json.value("longitude").isDouble()) {
    return std::nullopt;
  }
  LocationPosition position;
  position.latitude = json.value("latitude").toDouble();
  position.longitude = json.value("longitude").toDouble();
  position.timestamp = static_cast<qint64>(numberOr(json, "timestamp"));
  position.accuracy = numberOr(json, "accuracy");
  position.altitude = numberOr(json, "altitude");
  position.altitudeAccuracy = numberOr(json, "altitude_accuracy");
  // toJson writes null for no floor; null is not a number, so floor stays empty instead of turning
  // into floor 0.
  if (json.value("floor").isDouble()) position.floor = json.value("floor").toInt();
  position.heading = numberOr(json, "heading");
  position.headingAccuracy = numberOr(json, "heading_accuracy");
  position.speed = numberOr(json, "speed");
  position.speedAccuracy = numberOr(json, "speed_accuracy");
  position.isMocked = json.value("is_mocked").toBool(false);
  return position;
}

// Floor, heading accuracy, speed accuracy and the mocked flag are not read from the fix and keep
// their defaults.
LocationPosition LocationPosition::fromGeo(const QGeoPositionInfo& info) {
  LocationPosition position;
  const QGeoCoordinate coordinate = info.coordinate();
  position.latitude = coordinate.latitude();
  position.longitude = coordinate.longitude();
  position.altitude = std::isnan(coordinate.altitude()) ? 0 : coordinate.altitude();
  position.timestamp = info.timestamp().toMSecsSinceEpoch();
  position.accuracy = attribute(info, QGeoPositionInfo::HorizontalAccuracy);
  position.altitudeAccuracy = attribute(info, QGeoPositionInfo::VerticalAccuracy);
  position.heading = attribute(info, QGeoPositionInfo::Direction);
  position.speed = attribute(info, QGeoPositionInfo::GroundSpeed);
  return position;
}

}  // namespace veyrun
