#pragma once

#include <optional>

#include <QGeoPositionInfo>
#include <QJsonObject>

namespace veyrun {

// A position as the app stores it under "locationData".
struct LocationPosition {
  double latitude = 0;
  double longitude = 0;
  qint64 timestamp = 0;  // ms since the epoch
  double accuracy = 0;
  double altitude = 0;
  double altitudeAccuracy = 0;
  std::optional<int> floor;
  double heading = 0;
  double headingAccuracy = 0;
  double speed = 0;
  double speedAccuracy = 0;
  bool isMocked = false;

  [[nodiscard]] QJsonObject toJson() const;
  // None unless "latitude" and "longitude" are numbers.
  [[nodiscard]] static std::optional<LocationPosition> fromJson(const QJsonObject& json);
  [[nodiscard]] static LocationPosition fromGeo(const QGeoPositionInfo& info);

  bool operator==(const LocationPosition&) const = default;
};

}  // namespace veyrun
