#pragma once

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

#include "app/Preferences.h"
#include "utils/location/LocationPlatform.h"

namespace veyrun {
class OvDialog;
}

namespace veyrun {

// The app's one place for location: permission and service state, the request
// to turn the service on, the current position and the last stored one. It
// follows the service's state changes while it lives. UI thread only.
class LocationController {
 public:
  using Callback = std::function<void()>;
  // Queues the dialog that asks the user to turn the location service on.
  using ServiceDialog = std::function<void()>;

  LocationController(LocationPlatform& platform, Preferences& prefs, ServiceDialog serviceDialog);

  // The app's instance, owned by the composition root for the run.
  [[nodiscard]] static LocationController& instance();
  // Queues the location-service dialog (type locationPermission) on `dialogs`;
  // "Continue" closes it and opens the platform's settings page of the app.
  [[nodiscard]] static ServiceDialog queuedOn(OvDialog& dialogs, LocationPlatform& platform);

  [[nodiscard]] QCoro::Task<bool> getPermission();
  [[nodiscard]] QCoro::Task<bool> getServiceEnabled();
  [[nodiscard]] QCoro::Task<bool> getUsable();
  QCoro::Task<bool> requestService(Callback onEnabled, Callback onFail = {});
  QCoro::Task<> handleRequestService(Callback onSuccess, Callback onFail = {});
  QCoro::Task<> requestPermission(Callback onGranted);
  void showServiceInfo();
  [[nodiscard]] QCoro::Task<Result<LocationPosition, LocationError>> getCurrentPosition(
      std::optional<std::chrono::milliseconds> timeLimit = std::nullopt);
  QCoro::Task<> tryGetLocation(std::optional<std::chrono::milliseconds> timeLimit = std::nullopt);
  void saveLocalLastPosition(const LocationPosition& position);
  [[nodiscard]] std::optional<LocationPosition> getLocalLastPosition() const;
  // The layer under it, for callers that tell a refusal for good from one for now.
  [[nodiscard]] LocationPlatform& locationPlatform() const { return platform; }

  // Set by the device list to follow permission changes.
  Callback onPermissionChanged;
  [[nodiscard]] bool isRequesting() const { return requesting; }

 private:
  void permissionSettled();

  LocationPlatform& platform;
  Preferences& prefs;
  ServiceDialog serviceDialog;
  bool requesting = false;
  Subscription serviceStatus;
};

}  // namespace veyrun
