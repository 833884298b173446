#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include "slam/service/DiscoveredService.h"
#include "slam/service/HttpPortRegistrar.h"
#include "slam/service/ServiceBrowser.h"
#include "slam/service/SlamDeviceManagerSettings.h"
#include "slam/service/SlamHttp.h"
#include "slam/service/SlamNetworkDevice.h"
#include "slam/service/SlamRpcPool.h"
#include "slam/src/protocol/SlamRpc.h"
#include "utils/CancelToken.h"
#include "utils/Observable.h"
#include "widgets/dialog/TimerSource.h"

namespace veyrun {

// Makes the JSON-RPC link of one host and port.
using SlamRpcFactory = std::function<std::unique_ptr<SlamRpc>(const QString& host, int port)>;

// Finds scanners on the local network by DNS-SD, confirms each announced
// address by asking it for its serial, and keeps the list of network devices
// and the pool of JSON-RPC links, one per host. A link is shared by every user
// of its host: it is disconnected only when its last user has released it, and
// it stays in the pool for the whole run. A device gets a link only once its
// host is confirmed. UI thread only; the collaborators must outlive the manager.
class SlamDeviceManager : public QObject, public SlamRpcPool {
  Q_OBJECT

 public:
  SlamDeviceManager(ServiceBrowser& browser, HttpPortRegistrar& ports, SlamHttp& http,
                    SlamRpcFactory makeRpc, TimerSource& timers,
                    SlamDeviceManagerSettings settings = {}, QObject* parent = nullptr);
  ~SlamDeviceManager() override;
  SlamDeviceManager(const SlamDeviceManager&) = delete;
  SlamDeviceManager& operator=(const SlamDeviceManager&) = delete;

  // The production manager, built at the first call on the Avahi browser, the
  // production HTTP client and Qt timers. `main` makes that first call with the
  // app's HTTP servers (which live for the process); without them every port
  // registration fails. Later calls ignore `ports`.
  [[nodiscard]] static SlamDeviceManager& instance(HttpPortRegistrar* ports = nullptr);

  // Registers the app's ports in order (stopping at the first failure, which
  // is logged) and starts the browse with its periodic renewal. Runs once;
  // later calls do nothing.
  void init();

  // A copy of the current device list, in the order the devices were confirmed.
  [[nodiscard]] QList<SlamNetworkDevice> slamDevices() const;
  // `listener` gets every new device list at once, inside the change.
  [[nodiscard]] Subscription onSlamChanged(
      std::function<void(const QList<SlamNetworkDevice>&)> listener);

  // The pool's link of `host` (brackets of an IPv6 host are dropped), made with
  // `port` when the pool has none and otherwise returned whatever its port.
  // Counts one more user of the link; the pool owns it.
  [[nodiscard]] SlamRpc& obtainRpc(const QString& host, int port = 19700) override;
  // One user of `link` leaves; the last one to leave disconnects it.
  void releaseRpc(SlamRpc& link) override;
  // How many users hold the link of `host` (0 for a host without a link).
  [[nodiscard]] int rpcUsers(const QString& host) const;

  // Probes every candidate at once for `serial`; delivers the first candidate
  // that answered it (bare, as given) and cancels the other probes, or nothing
  // when no probe confirmed. Each probe ends after the probe time-out at most.
  [[nodiscard]] QCoro::Task<std::optional<QString>> getIpAddress(QString serial,
                                                                 QStringList candidates);

 signals:
  void slamChanged(const QList<veyrun::SlamNetworkDevice>& devices);

 private:
  struct Device {
    SlamNetworkDevice record;
    SlamRpc* link = nullptr;  // held from the pool once the host is confirmed
  };
  struct PooledLink {
    std::unique_ptr<SlamRpc> link;
    int users = 0;
  };
  struct ProbeRound;

  void initServers();
  void startDiscovery();
  void browse();
  void scheduleRenewal();
  void renewBrowse();
  QCoro::Task<> serviceFound(DiscoveredService service);
  void serviceLost(const DiscoveredService& service);
  // Drops every device of `serial`; true when there was one.
  bool removeDevices(const QString& serial);
  void updateHost(Device& device, const QString& host);
  void releaseDevice(Device& device);
  void notify();
  QCoro::Task<> probe(std::shared_ptr<ProbeRound> round, QString candidate, CancelToken token);

  ServiceBrowser& browser;
  HttpPortRegistrar& ports;
  SlamHttp& http;
  SlamRpcFactory makeRpc;
  TimerSource& timers;
  SlamDeviceManagerSettings settings;
  bool started = false;
  TimerSource::Handle renewTimer = 0;
  TimerSource::Handle pauseTimer = 0;
  // Bumped by every event of a name, so a probe that ends after a newer event
  // of its service does not bring back a stale device.
  std::map<QString, quint64> serviceEvents;
  std::map<QString, PooledLink> pool;
  // Declared after the pool: devices hand their links back before it goes.
  std::vector<Device> devices;
};

}  // namespace veyrun
