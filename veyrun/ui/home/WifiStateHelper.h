#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <QMetaObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include "channel/WifiStateCallback.h"
#include "slam/controllers/RepositoryWifi.h"
#include "slam/controllers/WifiStateService.h"
#include "utils/BaseEvent.h"

namespace veyrun {

class BinaryMessenger;
class HostResolver;
class LocationController;
class TimerSource;
class WifiControl;

struct WifiStateHelperDeps {
  // The platform's Wi-Fi layer; null where there is none (no facts, nothing joined).
  WifiControl* wifi = nullptr;
  LocationController& location;
  HostResolver& resolver;
  TimerSource& timers;
  // The host name whose lookup tells whether the internet answers.
  QString probeHost;
  // Posts an event on the app's event bus.
  std::function<void(std::shared_ptr<const BaseEvent>)> post;
};

// The app's one source of facts about the computer's network: the current Wi-Fi's name, BSSID
// and address read fresh from the Wi-Fi layer on every call, a DNS probe bounded at 2 s for
// "online", and one network-change event per host Wi-Fi message and per connectivity notice of
// the layer. UI thread only; every collaborator outlives the helper.
class WifiStateHelper final : public WifiStateService,
                              public RepositoryWifi,
                              public WifiStateCallback {
 public:
  static constexpr std::chrono::milliseconds onlineLimit{2000};
  // The name given for the current Wi-Fi when the platform fails to read it: it matches no
  // scanner's access point.
  static constexpr const char* nameFailure = "Failed to get Wifi Name";
  // The preference holding the probe's host name, and its default.
  static constexpr const char* probeHostKey = "Network.probeHost";
  static constexpr const char* defaultProbeHost = "www.baidu.com";

  explicit WifiStateHelper(WifiStateHelperDeps deps);
  ~WifiStateHelper() override;
  WifiStateHelper(const WifiStateHelper&) = delete;
  WifiStateHelper& operator=(const WifiStateHelper&) = delete;

  // The app's helper; the entry installs it once, getInstance() before that is a programming
  // error.
  [[nodiscard]] static WifiStateHelper& getInstance();
  [[nodiscard]] static WifiStateHelper* installed();
  static void install(std::unique_ptr<WifiStateHelper> helper);

  // Becomes the receiver of the host's Wi-Fi messages on `messenger` until destroyed.
  void receiveHostMessages(BinaryMessenger& messenger);

  // The platform's name of the current Wi-Fi without double quotes; none without one.
  [[nodiscard]] QCoro::Task<std::optional<QString>> wifiName();
  // As wifiName(); with no name and no location permission, asks for it once (not awaited).
  [[nodiscard]] QCoro::Task<std::optional<QString>> getWifiName() override;
  [[nodiscard]] QCoro::Task<ConnectedWifi> getConnectedWifi() override;
  // The probe's answer, or false once 2 s have passed first.
  [[nodiscard]] QCoro::Task<bool> isOnline() override;
  // True when the probe host resolves to an address; false on a socket failure.
  [[nodiscard]] QCoro::Task<bool> getOnlineStatus();
  // Switches Wi-Fi on when it is off, then joins the access point with the values as given.
  [[nodiscard]] QCoro::Task<> connectSlamWifi(QString ssid, QString password) override;

  void onAvailable() override { onStateChange(); }
  void onLost() override { onStateChange(); }
  void onUnavailable() override { onLost(); }

 private:
  void onStateChange();
  [[nodiscard]] QCoro::Task<> requestLocationIfMissing();

  WifiStateHelperDeps deps;
  QMetaObject::Connection following;
  BinaryMessenger* messenger = nullptr;
};

}  // namespace veyrun
