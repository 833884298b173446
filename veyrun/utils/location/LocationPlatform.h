#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <QGeoPositionInfoSource>

#include <qcoro/qcorotask.h>

#include "utils/Observable.h"
#include "utils/Result.h"
#include "utils/location/LocationPosition.h"

namespace veyrun {

enum class LocationPermission { granted, denied, deniedForever, unknown };
enum class LocationError { ServiceOff, TimedOut, Failed };
enum class LocationServiceStatus { enabled, disabled };

// The platform's location layer: permission, service state, current position.
class LocationPlatform {
 public:
  virtual ~LocationPlatform() = default;
  [[nodiscard]] virtual QCoro::Task<LocationPermission> permission() = 0;
  [[nodiscard]] virtual QCoro::Task<bool> serviceEnabled() = 0;
  [[nodiscard]] virtual QCoro::Task<Result<LocationPosition, LocationError>> currentPosition(
      std::optional<std::chrono::milliseconds> timeLimit) = 0;
  // Opens the system's settings page of the app where the platform has one.
  virtual void openAppSettings() = 0;
  // Reports every change of the location service's state until the subscription ends.
  [[nodiscard]] virtual Subscription watchServiceStatus(
      std::function<void(LocationServiceStatus)> onChange) = 0;
};

// Qt Positioning: the service is on when a position source can be made. No
// runtime permission exists on this desktop; the app settings page neither.
class QtLocationPlatform final : public LocationPlatform {
 public:
  using SourceFactory = std::function<std::unique_ptr<QGeoPositionInfoSource>()>;
  // The default factory makes the system's default source.
  explicit QtLocationPlatform(SourceFactory factory = {});

  QCoro::Task<LocationPermission> permission() override;
  QCoro::Task<bool> serviceEnabled() override;
  QCoro::Task<Result<LocationPosition, LocationError>> currentPosition(
      std::optional<std::chrono::milliseconds> timeLimit) override;
  void openAppSettings() override;
  // A source's positioning methods change when the user switches the service; without a
  // source there is nothing to watch.
  Subscription watchServiceStatus(std::function<void(LocationServiceStatus)> onChange) override;

 private:
  SourceFactory makeSource;
};

}  // namespace veyrun
