#pragma once

#include <chrono>
#include <memory>
#include <optional>

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringView>

#include <qcoro/qcorotask.h>

#include "slam/service/BaseRtkManager.h"
#include "slam/service/BleError.h"
#include "slam/service/DecodeManager.h"
#include "slam/service/DeviceWiFiHistory.h"
#include "slam/service/DeviceWiFiResult.h"
#include "slam/service/DeviceWiFiStatus.h"
#include "slam/src/protocol/gatt/GattLink.h"
#include "utils/Observable.h"
#include "widgets/dialog/TimerSource.h"

namespace veyrun {

// The scanner's Bluetooth provisioning service as this link uses it.
namespace provisioning {
inline constexpr QStringView serviceUuid = u"00006a01-0000-1000-8000-00805f9b34fb";
inline constexpr QStringView wifiListUuid = u"00006a02-0000-1000-8000-00805f9b34fb";
inline constexpr QStringView wifiStatusUuid = u"00006a03-0000-1000-8000-00805f9b34fb";
inline constexpr QStringView wifiConfigUuid = u"00006a04-0000-1000-8000-00805f9b34fb";
inline constexpr QStringView wifiControlUuid = u"00006a05-0000-1000-8000-00805f9b34fb";
inline constexpr QStringView wifiHistoryUuid = u"00006a06-0000-1000-8000-00805f9b34fb";
}  // namespace provisioning

// The app's client of a scanner's Wi-Fi provisioning service over Bluetooth LE: network
// scans, status, joining, and the saved networks. One object serves one connection; after a
// disconnect a new one is made. Operations that need a characteristic the scanner lacks do
// nothing and complete with no value or an empty list. Progress texts go to the sentence
// reader, the "rtk" log and `data`. UI thread only.
class BluetoothLEConnection : public QObject {
  Q_OBJECT

 public:
  static constexpr int mtu = 512;  // asked for once connected
  // A read shorter than this is the last chunk of a text.
  static constexpr qsizetype readChunkLimit = 511;
  // Cap of one chunked text, so a peer that always answers full chunks cannot keep the link
  // reading for ever.
  static constexpr qsizetype maxTextBytes = 64 * 1024;
  static constexpr std::chrono::milliseconds chunkPause{10};
  // Lets the scanner finish one control command before the next.
  static constexpr std::chrono::milliseconds controlPause{100};

  // `timers` runs the pauses between reads and control commands; it and `decoders` must
  // outlive the connection.
  BluetoothLEConnection(QString name, std::unique_ptr<GattLink> link, TimerSource& timers,
                        const DecodeManager& decoders = DecodeManager::instance(),
                        QObject* parent = nullptr);
  ~BluetoothLEConnection() override;

  // The scanner's advertised name.
  [[nodiscard]] const QString& name() const { return deviceName; }
  // Progress texts of connection and discovery.
  [[nodiscard]] Broadcast<QString>& data() { return progress; }
  [[nodiscard]] bool isConnected() const { return connected; }
  [[nodiscard]] bool isConnecting() const { return connecting; }
  // The provisioning service once discovered.
  [[nodiscard]] const std::optional<GattService>& service() const { return provisioningService; }

  // Connects and discovers the services, on the first call only: true at once while
  // connecting or connected, false on a connect time-out or without an adapter, and false
  // once discovery has run. A failed discovery is an error.
  [[nodiscard]] QCoro::Task<BleResult<bool>> connect();
  // Drops the link; pending operations end with an error.
  void disconnect();

  // The status text of the scanner; none when empty or without the characteristic.
  [[nodiscard]] QCoro::Task<BleResult<std::optional<DeviceWiFiStatus>>> getWiFiStatus();
  // Asks the scanner to scan and reads the networks it found, strongest first.
  [[nodiscard]] QCoro::Task<BleResult<QList<DeviceWiFiResult>>> getWiFiList();
  // The scanner's saved networks in its own order.
  [[nodiscard]] QCoro::Task<BleResult<QList<DeviceWiFiHistory>>> getWiFiHistory();
  // Sends the network to join. A name or password that would break the scanner's command
  // line is refused and nothing is written. Completes once the bytes are handed over.
  [[nodiscard]] QCoro::Task<BleResult<void>> connectWiFi(QString ssid,
                                                         std::optional<QString> password);
  [[nodiscard]] QCoro::Task<BleResult<void>> wifiReconnect();
  // Makes the saved network of that number the current one.
  [[nodiscard]] QCoro::Task<BleResult<void>> connectById(int index);
  // Removes a saved network and, a pause later, has the scanner save its list; waits for
  // neither write, whose failures only reach the log.
  [[nodiscard]] QCoro::Task<> removeWifiHistory(DeviceWiFiHistory history);

 private:
  void onConnectionState(GattConnectionState state);
  QCoro::Task<> askForMtu();
  [[nodiscard]] QCoro::Task<BleResult<void>> subscriptionEvent();
  void updateInfo(const QString& text);
  [[nodiscard]] std::optional<GattCharacteristic> characteristic(QStringView uuid) const;
  [[nodiscard]] QCoro::Task<BleResult<QString>> readChunked(QString uuid);
  [[nodiscard]] QCoro::Task<BleResult<void>> writeCommand(QString uuid, QString command);
  QCoro::Task<> writeUnawaited(QString uuid, QString command);

  QString deviceName;
  std::unique_ptr<GattLink> link;
  TimerSource& timers;
  BaseRtkManager reader;
  Broadcast<QString> progress;
  std::optional<GattService> provisioningService;
  Subscription stateSubscription;
  Subscription mtuSubscription;
  bool connected = false;
  bool connecting = false;
};

}  // namespace veyrun
