#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <QtQml/qqmlregistration.h>
#include <QBluetoothDeviceInfo>
#include <QObject>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include "kavo/rtk/core/BaseRtkManager.h"
#include "ui/bluetooth/BluetoothMsg.h"
#include "ui/bluetooth/BluetoothMsgModel.h"
#include "ui/bluetooth/NtripTestAccount.h"
#include "utils/Observable.h"
#include "utils/OwnedTask.h"

namespace kavo {
class BluetoothLEConnection;
}

namespace veyrun {

class GattLink;
class SecureStore;
class ToastLayer;

// The receiver debug page's buttons, in the page's order.
enum class KavoDebugCommand {
  mountPoints,
  version,
  imei,
  imsi,
  ccid,
  setNtrip,
  getNtrip,
  setPpk,
  recover,
  satellitesOn,
  satellitesOff,
  testServer,
  upgrade,
};

// What the page works with; the references outlive the controller.
struct KavoDebugDeps {
  // An unconnected GATT link to the picked device.
  std::function<std::unique_ptr<GattLink>(const QBluetoothDeviceInfo&)> makeGattLink;
  // Whether the app runs in the development environment.
  std::function<bool()> isDev;
  // The first caster preset's host and port.
  std::function<std::pair<QString, int>()> firstCaster;
  ToastLayer& toasts;
  // Where a changed NTRIP test account is kept.
  SecureStore& secrets;
  // The app's record of uncaught errors.
  std::function<void(const QString&)> recordError;
  std::chrono::milliseconds commandTimeout = kavo::BaseRtkManager::defaultTimeout;
};

// The controller of "/bluetooth": one receiver linked over Bluetooth LE for the page's life,
// its texts in the received box, the app's writes in the sent box, and single commands sent
// through the app's RtkHelper. Closing ends the link and leaves RtkHelper unbound. UI thread
// only.
class KavoDebugController : public QObject, public veyrun::TaskOwner {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by KavoDebugPages for its page")
  Q_PROPERTY(bool hasDevice READ hasDevice NOTIFY stateChanged)
  Q_PROPERTY(QString deviceName READ deviceName NOTIFY stateChanged)
  Q_PROPERTY(bool autoScroll READ autoScroll WRITE setAutoScroll NOTIFY stateChanged)
  Q_PROPERTY(bool ggaOnly READ ggaOnly WRITE setGgaOnly NOTIFY stateChanged)
  Q_PROPERTY(bool hideGga READ hideGga WRITE setHideGga NOTIFY stateChanged)
  Q_PROPERTY(bool hideErrors READ hideErrors WRITE setHideErrors NOTIFY stateChanged)
  Q_PROPERTY(veyrun::BluetoothMsgModel* received READ receivedModel CONSTANT)
  Q_PROPERTY(veyrun::BluetoothMsgModel* sent READ sentModel CONSTANT)

 public:
  static inline const QString mountPoint = QStringLiteral("RTCM32_GGB");

  explicit KavoDebugController(KavoDebugDeps deps, QObject* parent = nullptr);
  ~KavoDebugController() override;

  // The pick of the scan dialog; only the first pick of a visit counts.
  void chooseDevice(const QBluetoothDeviceInfo& device);
  Q_INVOKABLE void press(int command);
  void press(KavoDebugCommand command);
  Q_INVOKABLE void startSimulator();
  Q_INVOKABLE void stopSimulator();
  // Ends the link; the destructor does it when not done.
  void close();

  // The link's text stream and its send report.
  void updateText(const QString& text);
  void updateSendText(const QString& text);

  [[nodiscard]] bool hasDevice() const { return state.device.has_value(); }
  [[nodiscard]] QString deviceName() const {
    return state.device ? state.device->name() : QString();
  }
  [[nodiscard]] bool autoScroll() const { return state.autoScroll; }
  [[nodiscard]] bool ggaOnly() const { return state.ggaOnly; }
  [[nodiscard]] bool hideGga() const { return state.hideGga; }
  [[nodiscard]] bool hideErrors() const { return state.hideErrors; }
  void setAutoScroll(bool on);
  void setGgaOnly(bool on);
  void setHideGga(bool on);
  void setHideErrors(bool on);
  [[nodiscard]] BluetoothMsgModel& receivedLines() { return received; }
  [[nodiscard]] BluetoothMsgModel& sentLines() { return sent; }
  [[nodiscard]] BluetoothMsgModel* receivedModel() { return &received; }
  [[nodiscard]] BluetoothMsgModel* sentModel() { return &sent; }
  [[nodiscard]] const NtripTestAccount& ntripAccount() const { return account; }

 signals:
  void stateChanged();
  // A line was added to a box; the received one asks to follow only while auto-scroll is on.
  void receivedAppended(bool follow);
  void sentAppended();
  void versionShown(const QStringList& lines);
  void sourceNodesShown(const QStringList& lines);
  // The picked device's link ended its attempt (for the tests and the page).
  void connectFinished(bool connected);

 private:
  struct State {
    // The first pick of the visit.
    std::optional<QBluetoothDeviceInfo> device;
    bool autoScroll = true;
    bool ggaOnly = false;
    bool hideGga = false;
    bool hideErrors = false;
    bool operator==(const State&) const = default;
  };
  void setState(State next);
  void startLink();
  veyrun::OwnedTask<> connectSimulator();
  veyrun::OwnedTask<> loadAccount();
  veyrun::OwnedTask<> showVersion();
  veyrun::OwnedTask<> showSourceNodes();
  template <class T>
  veyrun::OwnedTask<> sendChecked(QCoro::Task<kavo::CommandResult<T>> sending, QString name);
  // The filter changed: the received box is filtered again, then the switch shows it.
  void switchChanged(State next);

  KavoDebugDeps deps;
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);
  State state;
  // Shared with the RtkHelper stop that outlives a closed page.
  std::shared_ptr<kavo::BluetoothLEConnection> link;
  Subscription textSubscription;
  NtripTestAccount account;
  MessageFilter filter;
  BluetoothMsgModel received;
  BluetoothMsgModel sent;
  bool closed = false;
};

}  // namespace veyrun
