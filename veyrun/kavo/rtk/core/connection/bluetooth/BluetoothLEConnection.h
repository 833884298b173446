#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>

#include <QByteArray>
#include <QString>

#include "kavo/rtk/core/connection/Connection.h"
#include "slam/src/protocol/gatt/GattLink.h"
#include "utils/Observable.h"

namespace kavo {

// The receiver's Bluetooth LE link: its text arrives as notifications and goes out as writes.
// It connects once per attempt; any failure of the connection or of the subscription gives
// false and leaves the device free. Log lines and the send callback never carry a password.
// UI thread only.
class BluetoothLEConnection final : public Connection {
 public:
  static constexpr QStringView notifyUuids[] = {u"00008910-0000-1000-8000-00805f9b34fb",
                                                u"0000fff2-0000-1000-8000-00805f9b34fb"};
  static constexpr QStringView writeUuids[] = {u"0000fffe-0000-1000-8000-00805f9b34fb",
                                               u"0000fff2-0000-1000-8000-00805f9b34fb"};

  // `onSend` gets the trace of every write (the debug page shows it); it may be empty.
  BluetoothLEConnection(std::unique_ptr<veyrun::GattLink> device,
                        std::function<void(const QString&)> onSend);
  ~BluetoothLEConnection() override;

  [[nodiscard]] veyrun::Broadcast<QString>& data() override { return texts; }
  [[nodiscard]] veyrun::Broadcast<ConnectState>& connectState() override { return states; }
  [[nodiscard]] bool isConnected() const override { return connected; }
  QCoro::Task<bool> connect() override;
  // Nothing while not connected. A text with a character above 127 is refused: the wire is
  // ASCII, and a byte-per-character write would corrupt it.
  void write(const QString& text, std::function<void()> onError) override;
  // Always tears the link down, also when switching notifications off fails.
  QCoro::Task<> disconnect() override;

  // A notification's text: the bytes as UTF-8 without surrounding white space; none when
  // malformed or empty.
  [[nodiscard]] static std::optional<QString> notificationText(const QByteArray& value,
                                                               bool* malformed = nullptr);

 private:
  struct Target {
    QString service;
    QString characteristic;
    bool withoutResponse = false;
  };

  QCoro::Task<bool> subscribeServices();
  QCoro::Task<bool> subscribe(QString service, QString characteristic);
  void onNotification(const veyrun::GattNotification& notification);
  void onDeviceState(veyrun::GattConnectionState state);
  void publish(const QString& text);
  void teardown();

  std::unique_ptr<veyrun::GattLink> device;
  std::function<void(const QString&)> onSend;
  veyrun::Broadcast<QString> texts;
  veyrun::Broadcast<ConnectState> states;
  std::optional<Target> writeTarget;
  // Subscribed characteristic (service, characteristic) to its value subscription.
  std::map<std::pair<QString, QString>, veyrun::Subscription> subscriptions;
  veyrun::Subscription stateSubscription;
  bool connected = false;
  bool started = false;
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

}  // namespace kavo
