#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include "slam/models/BaseSlamDevice.h"
#include "slam/models/SlamDeviceType.h"
#include "utils/Events.h"
#include "utils/Receiver.h"

namespace veyrun {

class WifiStateService;

// The app-wide view of the computer's network: whether it is online, the Wi-Fi it is joined to
// and whether that Wi-Fi is a scanner's own access point. Follows the app's network-change
// events and emits `changed` once per handled event. UI thread only; the Wi-Fi state service
// must outlive the controller.
class ConnectionController final : public QObject, public Receiver {
  Q_OBJECT

 public:
  // Adds the controller to the receivers of an event bus; the controller must stay there for
  // the life of that bus.
  using RegisterReceiver = std::function<void(Receiver&)>;

  // How long an online check may wait for the Wi-Fi state service before it counts as offline.
  static constexpr std::chrono::milliseconds defaultOnlineLimit{2000};

  // Registers with the bus and starts an online check without waiting for it.
  ConnectionController(WifiStateService& wifiState, const RegisterReceiver& registerReceiver,
                       std::chrono::milliseconds onlineLimit = defaultOnlineLimit,
                       QObject* parent = nullptr);

  // The app's controller, over the platform's network view and the app's event bus. The
  // entry installs it once; instance() before that is a programming error.
  [[nodiscard]] static ConnectionController& instance();
  // The installed controller; null before install().
  [[nodiscard]] static ConnectionController* installedController();
  static void install(std::unique_ptr<ConnectionController> controller);

  [[nodiscard]] bool online() const { return state.online; }
  // Whether the service has answered an online check, or a network change came, yet; until
  // then `online` is only a guess.
  [[nodiscard]] bool onlineKnown() const { return state.onlineKnown; }
  [[nodiscard]] const std::optional<QString>& currentWifi() const { return state.currentWifi; }

  // Asks the service and stores the answer; false when it gives none within the limit.
  [[nodiscard]] QCoro::Task<bool> getOnline();
  // Reads the Wi-Fi name and stores it.
  [[nodiscard]] QCoro::Task<std::optional<QString>> getCurrentWifi();
  // The scanner model whose access point the current Wi-Fi is; unknown for none or no match.
  [[nodiscard]] QCoro::Task<SlamDeviceType> getConnectionType();
  [[nodiscard]] QCoro::Task<bool> isConnectingSlamDevice();
  // True when the current Wi-Fi is the device's access point, ignoring letter case and
  // surrounding blanks. False for no device and when no Wi-Fi name can be read.
  [[nodiscard]] QCoro::Task<bool> isConnectingCurrentDevice(const BaseSlamDevice* device);
  // From the name stored by the last reading; reads nothing.
  [[nodiscard]] bool isPellar() const;

  // Starts the handling of a network change; other events are ignored.
  void handleEvent(const BaseEvent& event) override;
  // Logs the change, updates `online` and `currentWifi`, then emits `changed`. Overlapping
  // calls are not serialised: the last one to complete decides.
  [[nodiscard]] QCoro::Task<> handleNetState(NetState netState);

 signals:
  void changed();

 private:
  struct State {
    bool online = false;
    std::optional<QString> currentWifi;
    bool onlineKnown = false;
  };

  [[nodiscard]] QCoro::Task<bool> matchesCurrentWifi(std::optional<QString> ssid);
  // The service's answer, or none within the limit.
  [[nodiscard]] QCoro::Task<std::optional<bool>> boundedIsOnline();

  WifiStateService& wifiState;
  std::chrono::milliseconds onlineLimit;
  State state;
};

}  // namespace veyrun
