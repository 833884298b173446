#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include "slam/service/SlamApiSettings.h"
#include "slam/service/SlamNetworkDevice.h"
#include "slam/src/protocol/SlamCloudPointDataClient.h"
#include "utils/OwnedTask.h"
#include "widgets/dialog/TimerSource.h"

namespace veyrun {

class SlamHttp;
class SorvikApi;
class Snackbar;
class ToastService;

// Timings of the status poll and the device toast; the timers themselves come
// from the deps, so tests drive them.
struct ForwardingServiceSettings {
  std::chrono::milliseconds pollPeriod{1000};
  // A status request still waiting after this long is cancelled.
  std::chrono::milliseconds pollTimeout{2000};
  std::chrono::milliseconds switchToastDuration{1000};
};

class PreviewWindow;

// The viewer window as the LAN panel uses it.
struct PreviewWindowOps {
  std::function<bool()> isWindowOpened;
  std::function<void()> openPreviewWindow;
  std::function<void()> closePreviewWindow;

  // The app's shared viewer window; `window` outlives the operations.
  [[nodiscard]] static PreviewWindowOps of(PreviewWindow& window);
};

// What the LAN panel works with; every reference outlives the controller.
struct ForwardingServiceDeps {
  SlamCloudPointDataClient& client;
  PreviewWindowOps window;
  // The scanner's HTTP API is made on this client for the chosen address.
  SlamHttp& http;
  Snackbar& snackbar;
  ToastService& toasts;
  TimerSource& timers;
  // Where received TCP payloads go: the live data hub's receiver.
  SlamCloudPointDataClient::PayloadCallback onReceivedTcpData;
  SlamApiSettings api{};
  ForwardingServiceSettings settings{};
};

// The LAN panel: the scanner's address, its TCP data ports and the viewer
// window, and the scanner's stream forwarding service with its serial number
// and link code. The service state shown is the latest of the last start and
// the last status poll; at most one poll is in flight, and a poll answered
// after a newer start or a new address is dropped. The link code is shown and
// copied but never logged. UI thread only.
class ForwardingServiceController : public QObject, public TaskOwner {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the home page's state")
  Q_PROPERTY(QString address READ address WRITE setAddress NOTIFY stateChanged)
  Q_PROPERTY(bool connected READ connected NOTIFY stateChanged)
  Q_PROPERTY(bool addressEditable READ addressEditable NOTIFY stateChanged)
  Q_PROPERTY(QString serialNumber READ serialNumber NOTIFY stateChanged)
  Q_PROPERTY(QString code READ code NOTIFY stateChanged)
  Q_PROPERTY(bool running READ running NOTIFY stateChanged)
  // Green dots: the port itself or the combined frame port is connected.
  Q_PROPERTY(bool pointCloudPortUp READ pointCloudPortUp NOTIFY stateChanged)
  Q_PROPERTY(bool posePortUp READ posePortUp NOTIFY stateChanged)
  // What the copy button puts on the clipboard.
  Q_PROPERTY(QString copyText READ copyText NOTIFY stateChanged)

 public:
  static constexpr auto initialAddress = "192.168.";
  static constexpr auto startFailedTitle = "提示";
  static constexpr auto startFailedPrefix = "启动失败:";
  static constexpr auto switchingDeviceText = "切换设备...";

  explicit ForwardingServiceController(ForwardingServiceDeps deps, QObject* parent = nullptr);
  ~ForwardingServiceController() override;

  [[nodiscard]] QString address() const { return state.address; }
  void setAddress(const QString& text);
  [[nodiscard]] bool connected() const { return state.connected; }
  [[nodiscard]] bool addressEditable() const { return !state.connected; }
  [[nodiscard]] QString serialNumber() const { return state.serial.value_or(QString()); }
  [[nodiscard]] QString code() const { return state.code; }
  [[nodiscard]] bool running() const { return state.running; }
  [[nodiscard]] bool pointCloudPortUp() const { return state.pointCloudPort || state.framePort; }
  [[nodiscard]] bool posePortUp() const { return state.posePort || state.framePort; }
  [[nodiscard]] QString copyText() const;
  // True while the address has a device API (valid or not).
  [[nodiscard]] bool hasDeviceApi() const { return api.has_value(); }
  // True while a status request waits for its answer.
  [[nodiscard]] bool isPolling() const { return pollInFlight; }

  // Follows the data client's port states.
  void onInit();
  // Starts the status poll.
  void onReady();
  // Stops following the data client and the poll, and asks the service to stop.
  void onClose();

  Q_INVOKABLE void connect();
  Q_INVOKABLE void disconnect();
  // The connect button: disconnects while connected, else connects.
  Q_INVOKABLE void toggleConnection();
  [[nodiscard]] QCoro::Task<> disconnectAsync();
  // A device card: its host becomes the address and its serial shows at once.
  void setDevice(const SlamNetworkDevice& device);
  Q_INVOKABLE void chooseDevice(const QString& serial, const QString& host);
  Q_INVOKABLE void getSnCode();
  // The service switch: on starts the service, off stops it.
  Q_INVOKABLE void setServiceOn(bool on);
  [[nodiscard]] OwnedTask<> start();
  [[nodiscard]] OwnedTask<> stop();
  Q_INVOKABLE void copyToClipboard() const;
  // The user confirmed closing the app: the service is asked to stop.
  [[nodiscard]] OwnedTask<> onWindowClose();

 Q_SIGNALS:
  void stateChanged();

 private:
  struct State {
    QString address = QString::fromLatin1(initialAddress);
    bool connected = false;
    std::optional<QString> serial;
    QString code;
    bool running = false;
    bool pointCloudPort = false;
    bool framePort = false;
    bool posePort = false;
    bool operator==(const State&) const = default;
  };

  void setState(State next);
  void syncPorts();
  // A new device API for `text`: none inside when it is no IP address.
  void makeDeviceApi(const QString& text);
  void schedulePoll();
  OwnedTask<> poll();
  OwnedTask<> fetchSnCode();

  ForwardingServiceDeps deps;
  State state;
  // Present once an address was chosen; holds no API when that address is no IP address.
  std::optional<std::shared_ptr<SorvikApi>> api;
  // Bumped by every start and every new device API, so older polls are dropped.
  quint64 epoch = 0;
  bool pollInFlight = false;
  bool closed = false;
  bool ready = false;
  std::optional<TimerSource::Handle> pollTimer;
  QMetaObject::Connection clientChanged;
};

}  // namespace veyrun
