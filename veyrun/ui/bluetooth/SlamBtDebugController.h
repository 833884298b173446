#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QBluetoothDeviceInfo>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include "slam/service/BluetoothLEConnection.h"
#include "ui/bluetooth/BluetoothMsg.h"
#include "ui/bluetooth/BluetoothMsgModel.h"
#include "utils/Observable.h"
#include "utils/OwnedTask.h"

namespace veyrun {

class SlamBtManager;

// The scanner Bluetooth LE debug page: one provisioning connection at a time, driven by
// hand, with what the link reports in the received box. A second pick disconnects the
// earlier connection and stops listening to it first. UI thread only.
class SlamBtDebugController : public QObject, public TaskOwner {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by SlamBtDebugPages for its page")
  Q_PROPERTY(QString title READ title NOTIFY stateChanged)
  Q_PROPERTY(bool autoScroll READ autoScroll WRITE setAutoScroll NOTIFY stateChanged)
  Q_PROPERTY(bool ggaOnly READ ggaOnly WRITE setGgaOnly NOTIFY stateChanged)
  Q_PROPERTY(QString wifiName READ wifiName WRITE setWifiName NOTIFY stateChanged)
  Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY stateChanged)
  Q_PROPERTY(bool canSet READ canSet NOTIFY stateChanged)
  Q_PROPERTY(veyrun::BluetoothMsgModel* received READ receivedModel CONSTANT)
  Q_PROPERTY(veyrun::BluetoothMsgModel* sent READ sentModel CONSTANT)

 public:
  explicit SlamBtDebugController(const SlamBtManager& manager, QObject* parent = nullptr);
  ~SlamBtDebugController() override;

  // The connection's device name, or "无设备" without one.
  [[nodiscard]] QString title() const;
  [[nodiscard]] bool autoScroll() const { return state.autoScroll; }
  void setAutoScroll(bool on);
  [[nodiscard]] bool ggaOnly() const { return state.ggaOnly; }
  void setGgaOnly(bool on);
  [[nodiscard]] QString wifiName() const { return state.ssid; }
  void setWifiName(const QString& name);
  [[nodiscard]] QString password() const { return state.passphrase; }
  void setPassword(const QString& text);
  [[nodiscard]] bool canSet() const { return !state.ssid.isEmpty(); }
  [[nodiscard]] BluetoothMsgModel* receivedModel() { return &received; }
  [[nodiscard]] BluetoothMsgModel* sentModel() { return &sent; }

  // A device picked in the scanner dialog: wraps it into a new connection and connects it.
  void pick(const QBluetoothDeviceInfo& device);
  // The same, awaitable: ends when the connection attempt has ended.
  [[nodiscard]] OwnedTask<> connectTo(QBluetoothDeviceInfo device);

  // The buttons; without a connection they do nothing, except "列表", which adds "null".
  Q_INVOKABLE void list();
  Q_INVOKABLE void status();
  Q_INVOKABLE void reconnect();
  Q_INVOKABLE void history();
  Q_INVOKABLE void set();
  [[nodiscard]] OwnedTask<> showWiFiList();
  [[nodiscard]] OwnedTask<> readStatus();
  [[nodiscard]] OwnedTask<> sendReconnect();
  [[nodiscard]] OwnedTask<> readHistory();
  [[nodiscard]] OwnedTask<> sendWiFi();

  // A line for the received box.
  void updateText(const QString& text);

 signals:
  void stateChanged();
  // A received line was added; the page follows it while auto-scroll is on.
  void receivedAdded();

 private:
  struct State {
    // The connection's device name; none without one.
    std::optional<QString> deviceName;
    bool autoScroll = true;
    // Mirrors the filter's GGA-only include.
    bool ggaOnly = false;
    QString ssid;
    QString passphrase;
    bool operator==(const State&) const = default;
  };
  void setState(State next);
  void retireConnection();

  const SlamBtManager& manager;
  MessageFilter filter;
  BluetoothMsgModel received;
  BluetoothMsgModel sent;
  State state;
  std::unique_ptr<BluetoothLEConnection> connection;
  Subscription textSubscription;
  // Earlier connections, disconnected, kept until the page goes so that an operation still
  // winding down on one never outlives it.
  std::vector<std::unique_ptr<BluetoothLEConnection>> retired;
};

}  // namespace veyrun
