#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QObject>
#include <QString>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include "slam/controllers/AddDeviceEvent.h"
#include "slam/controllers/ConnectionController.h"
#include "slam/controllers/SlamConnectChecks.h"
#include "slam/controllers/SlamConnectProbe.h"
#include "slam/controllers/SlamConnectState.h"
#include "slam/controllers/SlamDeviceStore.h"
#include "slam/controllers/SlamRepositoryClock.h"
#include "slam/controllers/SlamRepositoryTimings.h"
#include "slam/models/SlamConnectErrorState.h"
#include "slam/service/SlamNetworkDevice.h"
#include "slam/service/WebDavHelper.h"
#include "utils/AsyncMutex.h"
#include "utils/Observable.h"
#include "utils/Receiver.h"

namespace veyrun {

class RepositoryWifi;
class SlamDeviceManager;
class SlamRepository;
struct SlamControlContext;

// What the repository works with; every reference outlives the repository.
struct SlamRepositoryDeps {
  SlamDeviceStore& store;
  SlamDeviceManager& devices;
  ConnectionController& connection;
  RepositoryWifi& wifi;
  // Controllers for scanners found on the Wi-Fi, by address or from an NFC text, and the client,
  // ports and toast layer of the connection checks.
  SlamControlContext& control;
  SlamRepositoryClock& clock;
  // Adds the repository to the receivers of the app's event bus; none registers nowhere.
  ConnectionController::RegisterReceiver registerReceiver = {};
  // Builds the checks that follow making a scanner current, for the repository they serve;
  // none runs no checks.
  std::function<std::unique_ptr<SlamConnectChecks>(SlamRepository&)> makeChecks = {};
  // True while the firmware repository downloads a package; none is never.
  std::function<bool()> isFirmwareDownloading = {};
};

// The app-wide service of the scanners the user works with: it holds the current scanner,
// checks every stored scanner periodically (all at once, a tick skipped while a cycle runs;
// a network change queues at most one cycle behind the running one),
// follows discovery so stored scanners reach their announced host, and adds scanners found on
// the current Wi-Fi, by address or from an NFC provisioning text. Also tells the file-service
// client where the current scanner is. UI thread only.
class SlamRepository final : public QObject, public Receiver, public WebDavScannerSource {
  Q_OBJECT

 public:
  // Starts, without waiting, the start-up work under the lock: event-bus registration, the
  // connection listener, a reload of the store, the discovery and device-list listeners and
  // the check timer. `ready` is emitted when it is done.
  explicit SlamRepository(SlamRepositoryDeps deps, SlamRepositoryTimings timings = {},
                          QObject* parent = nullptr);
  ~SlamRepository() override;
  SlamRepository(const SlamRepository&) = delete;
  SlamRepository& operator=(const SlamRepository&) = delete;

  // The repository of the run. `main` installs it once before first use; calling instance()
  // before that is a programming error and aborts.
  [[nodiscard]] static SlamRepository& instance();
  static void install(std::unique_ptr<SlamRepository> repository);

  // The scanner the user works with; null when none. A store's controller when it is stored.
  [[nodiscard]] const SlamDevicePtr& currentDevice() const { return current; }
  [[nodiscard]] SlamDeviceStore& deviceStore() const { return store; }
  // Fires AddDeviceEvent on a later turn of the event loop after every stored addition.
  [[nodiscard]] Broadcast<AddDeviceEvent>& eventBus() { return addedDevices; }
  // The Wi-Fi name read by the last validateOnWifi.
  [[nodiscard]] const std::optional<QString>& wifiName() const { return lastWifiName; }
  [[nodiscard]] bool isChecking() const { return checking; }
  // The start-up work is done and the check timer runs.
  [[nodiscard]] bool isReady() const { return started; }

  // Makes the device current (none is allowed) and starts the checks after connecting for a
  // device. Emits currentDeviceChanged when the object changes and `changed` when the serial
  // number changes (no device counting as a value of its own).
  void setCurrentDevice(SlamDevicePtr device);
  // The checks after a scanner becomes current, and their end; neither is awaited.
  void connect(SlamDevice& device);
  void disconnect();
  // Those checks, for the screens that run one of them on their own; null without checks.
  [[nodiscard]] SlamConnectChecks* connectChecks() const { return checks.get(); }

  // Finds the scanner of the current Wi-Fi: a stored one whose SSID is the Wi-Fi's name
  // (trimmed, any case), else the one whose SSID is the name's text after its last "_"; else,
  // on a scanner's Wi-Fi, the scanner is added. The found or added device becomes current.
  // A second call within the hold after a look-up answers `checking`.
  [[nodiscard]] QCoro::Task<SlamConnectState> validateOnWifi();
  // Stores the device when its serial number is longer than 4 characters and not stored yet,
  // then fires AddDeviceEvent and emits `changed`; otherwise nothing. Under the lock.
  [[nodiscard]] QCoro::Task<> addDevice(SlamDevicePtr device);
  // Reads the serial number of the scanner whose access point is `name` and stores it; the
  // store's controller of that serial number, or null when none could be read or stored.
  [[nodiscard]] QCoro::Task<SlamDevicePtr> addDeviceByWifi(QString name);
  // With a name, stores a device of that serial number; without one, reads the serial number
  // of the scanner at `address` first, and the stored controller takes that address. The
  // store's controller, or null when nothing was stored.
  [[nodiscard]] QCoro::Task<SlamDevicePtr> addDeviceByIP(QString address,
                                                         std::optional<QString> name);
  // Stores the scanner of an NFC provisioning text ("ssid;password;security;sn;number") of a
  // supported model, then asks to join its Wi-Fi when the computer is on another one. A text
  // it cannot use stores nothing and writes one error line. The text is never logged.
  [[nodiscard]] QCoro::Task<> processNfcMsg(QString text);
  // The name is a scanner's access point.
  [[nodiscard]] bool isSupportedDevice(const QString& name) const;
  // A new controller of the record's model on the repository's control context; not stored.
  [[nodiscard]] SlamDevicePtr createController(const BaseSlamDevice& record) const {
    return makeController(record);
  }

  // Sets the device's connection state from validateConnectState; a silent SDK on its own
  // Wi-Fi also toasts and logs.
  [[nodiscard]] QCoro::Task<> checkDeviceConnectState(SlamDevicePtr device);
  [[nodiscard]] QCoro::Task<SlamConnectErrorState> validateConnectState(SlamDevicePtr device);

  // The repository takes no app-wide event; it is registered only as a receiver.
  void handleEvent(const BaseEvent& event) override;
  [[nodiscard]] std::optional<WebDavScanner> currentScanner() const override;

 signals:
  // The repository's listeners: the Wi-Fi, the device set or the current serial number changed.
  void changed();
  void currentDeviceChanged();
  // The start-up work is done and the check timer runs; may come before the constructor returns.
  void ready();

 private:
  [[nodiscard]] QCoro::Task<> startUp();
  void onTick();
  [[nodiscard]] QCoro::Task<> runTimedCycle();
  // A cycle after a network change, behind whatever holds the lock; at most one waits.
  void requestCycle();
  [[nodiscard]] QCoro::Task<> runRequestedCycle();
  [[nodiscard]] QCoro::Task<> checkDevicesConnection();
  [[nodiscard]] QCoro::Task<> checkInCycle(SlamDevicePtr device);
  [[nodiscard]] QCoro::Task<> onConnectionChanged();
  void onDiscovery(const QList<SlamNetworkDevice>& networkDevices);
  void onDeviceList();
  [[nodiscard]] QCoro::Task<> releaseCheckingLater();
  [[nodiscard]] QCoro::Task<bool> getSnCodeWithRetry(SlamDevicePtr device);
  [[nodiscard]] SlamDevicePtr findStoredByWifi(const QString& name) const;
  [[nodiscard]] SlamDevicePtr makeController(const BaseSlamDevice& record) const;

  SlamDeviceStore& store;
  SlamDeviceManager& devices;
  ConnectionController& connection;
  RepositoryWifi& wifi;
  SlamControlContext& control;
  SlamRepositoryClock& clock;
  SlamRepositoryTimings timings;
  SlamConnectProbe probe;
  std::function<bool()> isFirmwareDownloading;
  // Shared with the coroutines that hold it, so a guard released late finds it alive.
  std::shared_ptr<AsyncMutex> lock = std::make_shared<AsyncMutex>();
  Broadcast<AddDeviceEvent> addedDevices;
  std::chrono::microseconds lastCheckTime;
  std::optional<QString> lastWifiName;
  bool checking = false;
  bool cycleRequested = false;
  bool started = false;
  SlamDevicePtr current;
  std::unique_ptr<SlamConnectChecks> checks;
  QTimer checkTimer;
  Subscription discoveryWatch;
};

}  // namespace veyrun
