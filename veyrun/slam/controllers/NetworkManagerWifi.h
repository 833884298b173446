#pragma once

#include <chrono>
#include <memory>
#include <optional>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QTimer>
#include <QVariantMap>

#include "slam/controllers/WifiControl.h"

namespace veyrun {

class AsyncMutex;

// The Wi-Fi control over NetworkManager's D-Bus API: the facts of the current Wi-Fi read
// fresh on every call, Wi-Fi switched on, WPA joins (one at a time, see NetworkManagerJoin)
// and one notice per connectivity change. Without NetworkManager on the bus, or without a
// Wi-Fi device, there is no Wi-Fi: no facts, joins and switching on answer false, one log line
// says so; the daemon appearing later is noticed. Every join is a join once and none is
// refused for lacking internet, whatever the request's flags. As the platform's host side it
// also sends the app's host Wi-Fi reports: onAvailable when the Wi-Fi device connects, onLost
// when it leaves that state, onUnavailable when it can no longer connect. UI thread only.
class NetworkManagerWifi final : public QObject, public WifiControl {
  Q_OBJECT

 public:
  // How long one reading of the current facts may wait for the daemon.
  static constexpr std::chrono::milliseconds readLimit{2000};

  explicit NetworkManagerWifi(QDBusConnection bus = QDBusConnection::systemBus(),
                              QObject* parent = nullptr);
  ~NetworkManagerWifi() override;

  [[nodiscard]] QCoro::Task<std::optional<QString>> currentWifiName() override;
  [[nodiscard]] QCoro::Task<std::optional<QString>> currentBssid() override;
  [[nodiscard]] QCoro::Task<std::optional<QString>> currentIpv4Address() override;
  [[nodiscard]] QCoro::Task<bool> isWifiEnabled() override;
  [[nodiscard]] QCoro::Task<bool> enableWifi() override;
  // A second join waits for the first; its time-out starts when its turn comes.
  [[nodiscard]] QCoro::Task<bool> joinWpa(WifiJoinRequest request) override;
  [[nodiscard]] WifiNotice& notice() override { return changes; }

 private slots:
  void onManagerState(uint state);
  void onManagerProperties(const QString& interface, const QVariantMap& changed,
                           const QStringList& invalidated);
  void onDeviceState(uint newState, uint oldState, uint reason, const QDBusMessage& message);

 private:
  // What a connectivity change changes; a signal that repeats it is no new change.
  struct Connectivity {
    std::optional<uint> state;
    std::optional<uint> connectivity;
    std::optional<QString> primaryConnection;
    bool operator==(const Connectivity&) const = default;
  };

  void subscribe();
  void noteConnectivity(const Connectivity& next);
  void onOwnerChanged(const QString& newOwner);
  // Reads whether there is Wi-Fi, logs it when that changed and takes the connectivity.
  [[nodiscard]] QCoro::Task<> checkPresence();
  [[nodiscard]] QCoro::Task<> noteDeviceChange(QString device, uint newState, uint oldState);
  static void reportLink(uint newState, uint oldState);
  void reportPresence(const QString& line);

  QDBusConnection bus;
  WifiNotice changes;
  QDBusServiceWatcher watcher;
  // One pending retry of the presence check, however many checks went unanswered.
  QTimer presenceRetry;
  Connectivity seen;
  std::optional<QString> reported;
  // Shared with the joins waiting for it, which may outlive this object.
  std::shared_ptr<AsyncMutex> joining;
  // The profile of our last join that succeeded; the next one replaces it.
  std::optional<QString> joinedProfile;
};

}  // namespace veyrun
