#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <QtQml/qqmlregistration.h>
#include <QBluetoothDeviceInfo>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include "slam/service/BluetoothLEConnection.h"
#include "slam/service/DeviceWiFiHistory.h"
#include "slam/service/DeviceWiFiResult.h"
#include "slam/service/DeviceWiFiStatus.h"
#include "slam/service/SlamApiSettings.h"
#include "slam/src/protocol/gatt/BleScanSource.h"
#include "ui/addDevice/PermissionRounds.h"
#include "utils/BluetoothAdapterSource.h"
#include "utils/Observable.h"
#include "utils/OwnedTask.h"
#include "widgets/dialog/TimerSource.h"

namespace veyrun {

class SlamHttp;
class ToastLayer;

// Where a scanner that answered with its own serial number is stored as a known device.
class KnownDeviceRegistrar {
 public:
  virtual ~KnownDeviceRegistrar() = default;
  // Not awaited by the caller; a serial number already known adds nothing.
  virtual void addDeviceByIP(const QString& address, const QString& name) = 0;
};

// What the controller works with; every reference outlives the controller.
struct BtScanDeps {
  BluetoothAdapterSource& adapter;
  BleScanSource& scanner;
  TimerSource& timers;
  SlamHttp& http;
  KnownDeviceRegistrar& knownDevices;
  ToastLayer& toasts;
  // The computer's current network name from the platform Wi-Fi layer; none when there is none.
  std::function<QCoro::Task<std::optional<QString>>()> currentWifiName;
  // Makes the unconnected provisioning link of a found scanner.
  std::function<std::unique_ptr<BluetoothLEConnection>(const QBluetoothDeviceInfo&)> makeLink;
  std::function<QCoro::Task<bool>()> requestPermission;
  // Where the serial-number request goes: the port, and the hosts nobody may fall back to.
  SlamApiSettings api = {};
};

// The controller of the Bluetooth tab of the add-device page: follows the adapter, searches
// for scanners, holds at most one provisioning link, polls its Wi-Fi status every second and
// its network list every tenth second, edits its saved networks, and stores the scanner as a
// known device once it answers at its reported IP with its advertised name as serial number.
// UI thread only.
class BtScanController : public QObject, public TaskOwner {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by AddDevicePages for the Bluetooth tab")
  Q_PROPERTY(bool isBluetoothOn READ isBluetoothOn NOTIFY stateChanged)
  Q_PROPERTY(bool isScanning READ isScanning NOTIFY stateChanged)
  Q_PROPERTY(bool isLoadingWifiList READ isLoadingWifiList NOTIFY stateChanged)
  Q_PROPERTY(bool isConnecting READ isConnecting NOTIFY stateChanged)
  Q_PROPERTY(bool hasConnection READ hasConnection NOTIFY stateChanged)
  Q_PROPERTY(QString connectionName READ connectionName NOTIFY stateChanged)
  Q_PROPERTY(bool hasWifiStatus READ hasWifiStatus NOTIFY stateChanged)
  Q_PROPERTY(QString statusSsid READ statusSsid NOTIFY stateChanged)
  Q_PROPERTY(QString statusIpText READ statusIpText NOTIFY stateChanged)
  Q_PROPERTY(QStringList deviceList READ deviceList NOTIFY stateChanged)
  Q_PROPERTY(QStringList wifiSsids READ wifiSsids NOTIFY stateChanged)
  Q_PROPERTY(QStringList historySsids READ historySsids NOTIFY stateChanged)
  Q_PROPERTY(QString wifiNameField READ wifiNameField WRITE setWifiNameField NOTIFY stateChanged)
  Q_PROPERTY(QString passwordField READ passwordField WRITE setPasswordField NOTIFY stateChanged)

 public:
  static constexpr std::chrono::milliseconds scanTime{15000};
  static constexpr std::chrono::milliseconds scanFlagTime{16000};
  static constexpr std::chrono::milliseconds pollPeriod{1000};
  static constexpr std::chrono::milliseconds adapterPeriod{3000};
  static constexpr std::chrono::milliseconds serialLimit{1000};
  static constexpr std::chrono::milliseconds listSpacing{1000};
  static constexpr std::chrono::milliseconds permissionPause = PermissionRounds::pause;
  static constexpr int permissionAsks = PermissionRounds::asks;
  static constexpr int listEvery = 10;
  static constexpr qsizetype passwordLimit = 64;

  explicit BtScanController(BtScanDeps deps, QObject* parent = nullptr);
  ~BtScanController() override;

  // The texts an advertised name must begin with: the running model table's ids in upper
  // case, then the two receiver families.
  [[nodiscard]] static QStringList deviceNames();
  // What the password field keeps of a typed or pasted text: the part before the first
  // character outside ASCII, at most 64 characters.
  [[nodiscard]] static QString passwordInput(const QString& typed);

  // Follows the adapter and starts the timers and the result subscription.
  void onInit();
  // Ends the timers, the search and the link; the destructor does it when not done.
  void onClose();

  Q_INVOKABLE void scan();
  // Links to the found scanner of that row; ignored while a link exists.
  Q_INVOKABLE void connectTo(int row);
  // Ends the link and forgets what was read through it.
  Q_INVOKABLE void disconnect();
  // The close button: the link ends and a new search starts.
  Q_INVOKABLE void closeLink();
  Q_INVOKABLE void getDeviceWifiScanResult();
  Q_INVOKABLE void getWifiHistory();
  // Forgets the saved network of that row, then reads the saved networks again.
  Q_INVOKABLE void forgetNetwork(int row);
  Q_INVOKABLE void selectNetwork(int row);
  // Sends the network to join over the link; the link refuses texts that would change the
  // command, which the user sees as "Operation failed!". Dropped without a link.
  Q_INVOKABLE void confirmWifi(const QString& ssid, const QString& password);
  // Fills the name field with the computer's network name, without double quotes.
  Q_INVOKABLE void fillCurrentWifiName();
  void updateState();

  [[nodiscard]] bool isBluetoothOn() const { return state.bluetoothOn; }
  [[nodiscard]] bool isScanning() const { return state.scanning; }
  [[nodiscard]] bool isLoadingWifiList() const { return state.loadingWifiList; }
  [[nodiscard]] bool isConnecting() const { return state.connecting; }
  [[nodiscard]] bool hasConnection() const { return state.linkName.has_value(); }
  [[nodiscard]] QString connectionName() const;
  [[nodiscard]] bool hasWifiStatus() const { return state.wifiStatus.has_value(); }
  [[nodiscard]] QString statusSsid() const;
  // The IP under the SSID; "Getting IP address..." while the status has none.
  [[nodiscard]] QString statusIpText() const;
  [[nodiscard]] QStringList deviceList() const;
  [[nodiscard]] QStringList wifiSsids() const { return state.wifiSsids; }
  [[nodiscard]] QStringList historySsids() const;
  [[nodiscard]] const QList<QBluetoothDeviceInfo>& devices() const { return state.found; }
  [[nodiscard]] const std::optional<DeviceWiFiStatus>& status() const { return state.wifiStatus; }
  [[nodiscard]] const QList<DeviceWiFiResult>& wifiList() const { return networks; }
  [[nodiscard]] const QList<DeviceWiFiHistory>& wifiHistory() const { return state.history; }
  [[nodiscard]] QString wifiNameField() const { return state.nameField; }
  [[nodiscard]] QString passwordField() const { return state.pwdField; }
  void setWifiNameField(const QString& text);
  void setPasswordField(const QString& text);

 signals:
  void stateChanged();
  // The saved networks were read (for the dialog that opens after the read).
  void wifiHistoryRead();

 private:
  struct State {
    bool bluetoothOn = false;
    bool scanning = false;
    bool loadingWifiList = false;
    bool connecting = false;
    // The linked scanner's name; none without a link.
    std::optional<QString> linkName;
    std::optional<DeviceWiFiStatus> wifiStatus;
    QList<QBluetoothDeviceInfo> found;
    // The rows' names; the rows themselves compare by name only.
    QStringList wifiSsids;
    QList<DeviceWiFiHistory> history;
    QString nameField;
    QString pwdField;
    bool operator==(const State&) const = default;
  };
  void setState(State next);
  void checkBluetooth();
  OwnedTask<> askPermission();
  void onResults(const BleScanSource::Results& results);
  void armPoll();
  void armAdapterPoll();
  void onPollTick();
  OwnedTask<> runConnect(std::shared_ptr<BluetoothLEConnection> link);
  OwnedTask<> checkWifiStatus(std::shared_ptr<BluetoothLEConnection> link);
  OwnedTask<> askSerial(std::shared_ptr<BluetoothLEConnection> link, QString address);
  OwnedTask<> refreshWifiList();
  OwnedTask<> readWifiHistory();
  OwnedTask<> removeAndReread(DeviceWiFiHistory entry);
  OwnedTask<> sendWifi(QString ssid, QString password);
  OwnedTask<> readCurrentWifiName();
  void logOncePerLink(bool& logged, const QString& operation, const QString& message);
  void cancelTimer(std::optional<TimerSource::Handle>& handle);

  BtScanDeps deps;
  // Lets listeners that outlive the controller (the adapter's) find it gone.
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);
  bool started = false;
  bool closed = false;
  State state;
  bool askingPermission = false;
  bool permissionGranted = false;
  // Shared with the operations under way, so a link that ended outlives their waits.
  std::shared_ptr<BluetoothLEConnection> connection;
  // The scanner's networks as last read, without the one it is on.
  QList<DeviceWiFiResult> networks;
  int pollCount = 0;
  bool statusFailureLogged = false;
  bool badIpLogged = false;
  std::optional<TimerSource::Handle> scanFlagTimer;
  std::optional<TimerSource::Handle> pollTimer;
  std::optional<TimerSource::Handle> adapterTimer;
  std::optional<TimerSource::Handle> listTimer;
  Subscription resultsSubscription;
};

}  // namespace veyrun
