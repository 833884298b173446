#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include "model/User.h"
#include "utils/OwnedTask.h"
#include "widgets/dialog/TimerSource.h"

namespace veyrun {

class CalibrationHelper;
class CloudHttpClient;
class ConnectionController;
class LocationController;
class SlamDevice;
class SlamRepository;

// What the device list controller works with; every reference outlives the controller.
struct SlamDevicePageDeps {
  SlamRepository& repository;
  ConnectionController& connection;
  // The device cloud; its refusals are not shown to the user.
  CloudHttpClient& cloud;
  LocationController& location;
  TimerSource& timers;
  // The installation's identifier once the user agreed to the terms; none before.
  std::function<std::optional<QString>()> installationId;
  // The signed-in user; none while nobody is signed in.
  std::function<std::optional<User>()> currentUser;
  std::function<void(User)> setUser;
  // Asks the firmware repository for an update (skipped within its frequency); not awaited.
  std::function<void()> updateFirmware;
  // The calibration helper of the run; null when none.
  std::function<QCoro::Task<CalibrationHelper*>()> calibration;
  // Installs the receiver of a first-generation scanner's remaining-photo count; an empty
  // function removes it.
  std::function<void(std::function<void(qint64)>)> setRemainPhotoCountCallback;
  // The floating photo status and the app-wide remaining-photo count.
  std::function<void()> showPhotoStatus;
  std::function<void()> removePhotoStatus;
  std::function<void(int)> publishRemainPhotoCount;
};

// The device home's controller: the list of known scanners and the home's background work
// (cloud refresh once online, the installation's registration, the remaining-photo relay, the
// re-checks when the home is shown). Everything it started ends with onClose: a late tick,
// answer or count reaches nothing. UI thread only.
class SlamDevicePageController : public QObject, public TaskOwner {
  Q_OBJECT
  Q_PROPERTY(QList<QObject*> devices READ deviceObjects NOTIFY devicesChanged)

 public:
  static constexpr const char* registryName = "SlamDevicePageController";
  static constexpr std::chrono::milliseconds registrationTick{1000};
  static constexpr std::chrono::milliseconds offlineRetry{3000};
  static constexpr std::chrono::milliseconds showDelay{300};

  explicit SlamDevicePageController(SlamDevicePageDeps deps, QObject* parent = nullptr);
  ~SlamDevicePageController() override;

  void onInit();
  void onReady();
  void onClose();
  void onShow();
  void onHide();

  [[nodiscard]] const QList<std::shared_ptr<SlamDevice>>& devices() const { return state.devices; }
  [[nodiscard]] QList<QObject*> deviceObjects() const;
  [[nodiscard]] qint64 lastRemainPhotoCount() const { return lastRemain; }
  [[nodiscard]] bool isReady() const { return ready; }
  [[nodiscard]] bool isClosed() const { return closed; }

  [[nodiscard]] OwnedTask<> initDataWhenThereIsInternet();
  [[nodiscard]] OwnedTask<> getUserInfo();
  [[nodiscard]] OwnedTask<> checkDeviceOnline(QString id);
  void handleUpdateRemainPhotoCount(qint64 count);
  void handleLocationPermissionChange();

 signals:
  // The repository notified: the home rebuilds.
  void updated();
  void devicesChanged();

 private:
  struct State {
    QList<std::shared_ptr<SlamDevice>> devices;
    // Every store reload counts: the entries read their devices' fields only when they are
    // made, so a reload of the same devices still redraws them.
    std::uint64_t reloads = 0;
    bool operator==(const State&) const = default;
  };
  void setState(State next);
  [[nodiscard]] OwnedTask<bool> saveDeviceOnline(QString id);
  [[nodiscard]] OwnedTask<> refreshOnline();
  void onDeviceList();
  // The calibration helper hears the list once it is there.
  OwnedTask<> shareDeviceList(QCoro::Task<CalibrationHelper*> found);
  void scheduleRegistrationTick();
  void onRegistrationTick();
  void cancelTimer(std::optional<TimerSource::Handle>& handle);

  SlamDevicePageDeps deps;
  State state;
  qint64 lastRemain = 0;
  bool ready = false;
  bool initialised = false;
  bool closed = false;
  std::optional<TimerSource::Handle> registrationTimer;
  std::optional<TimerSource::Handle> retryTimer;
  std::optional<TimerSource::Handle> showTimer;
  QMetaObject::Connection repositoryListener;
  QMetaObject::Connection deviceListListener;
};

}  // namespace veyrun
