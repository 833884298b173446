/*
 * Turns DNS-SD announcements into a list of scanners with shared JSON-RPC links. A found service
 * has its candidate addresses probed over HTTP side by side; the first one that answers with the
 * service's name as its serial becomes the host, and the device takes a counted link from the
 * pool. A lost service removes the device and hands the link back. Since probing waits, a counter
 * per service name decides afterwards whether the result still applies. init() opens the ports and
 * starts the browse, which a chain of timers then stops and restarts.
 */
#include "slam/service/SlamDeviceManager.h"

#include <algorithm>

#include <QCoreApplication>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QPointer>

#include "slam/service/AvahiDnsSdBrowser.h"
#include "slam/service/SlamAddress.h"
#include "slam/service/SlamServiceTxt.h"
#include "slam/service/SorvikApi.h"
#include "utils/CancelToken.h"
#include "utils/log/LogUtils.h"
#include "widgets/dialog/QtTimerSource.h"

namespace veyrun {
namespace {

Q_LOGGING_CATEGORY(managerLog, "veyrun.slam.manager")

const QString managerTag = QStringLiteral("SlamManager");
const QString probeOperation = QStringLiteral("getIpAddress");
const QString timeoutReason = QStringLiteral("Timeout.");
const QString confirmedReason = QStringLiteral("Another address answered.");

// Stands in for the app's HTTP servers when `main` wired none.
class NoHttpPorts final : public HttpPortRegistrar {
 public:
  Result<void, PortRegistrationError> registerPort(quint16 /*port*/) override {
    return failure(PortRegistrationError::BindFailed,
                   QStringLiteral("no HTTP servers were wired to the device manager"));
  }
};

// One pool key per address however it was written; other texts stay as given.
QString hostKey(const QString& host) {
  return SlamAddress::parse(host).value_or(host);
}

}  // namespace

// The probes of one `getIpAddress` call: the first confirmation wins and
// cancels the rest.
struct SlamDeviceManager::ProbeRound {
  QString serial;
  std::optional<QString> winner;
  std::vector<CancelToken> tokens;
};

SlamDeviceManager::SlamDeviceManager(ServiceBrowser& browser, HttpPortRegistrar& ports,
                                     SlamHttp& http, SlamRpcFactory makeRpc, TimerSource& timers,
                                     SlamDeviceManagerSettings settings, QObject* parent)
    : QObject(parent),
      browser(browser),
      ports(ports),
      http(http),
      makeRpc(std::move(makeRpc)),
      timers(timers),
      settings(std::move(settings)) {
  connect(&browser, &ServiceBrowser::serviceFound, this, [this](const DiscoveredService& service) {
    qCDebug(managerLog) << "service" << service.name << "found";
    serviceFound(service);
  });
  connect(&browser, &ServiceBrowser::serviceLost, this, [this](const DiscoveredService& service) {
    qCDebug(managerLog) << "service" << service.name << "lost";
    serviceLost(service);
  });
}

SlamDeviceManager::~SlamDeviceManager() {
  // Both timer callbacks capture this, so they are cancelled before the devices hand their links
  // back.
  timers.cancel(renewTimer);
  timers.cancel(pauseTimer);
  for (Device& device : devices) releaseDevice(device);
}

SlamDeviceManager& SlamDeviceManager::instance(HttpPortRegistrar* ports) {
  // Owned by the application object: its sockets and Avahi client must go
  // before Qt does.
  struct Production : QObject {
    Production(HttpPortRegistrar* given, QObject* parent)
        : QObject(parent),
          manager(
              browser, given ? *given : noPorts, SlamHttp::instance(),
              [](const QString& host, int port) { return std::make_unique<SlamRpc>(host, port); },
              timers) {}
    // Declared before the manager, which keeps references to these three: its destructor still
    // cancels timers and so has to run first.
    NoHttpPorts noPorts;
    AvahiDnsSdBrowser browser;
    QtTimerSource timers;
    SlamDeviceManager manager;
  };
  static QPointer<Production> production;
  if (!production) production = new Production(ports, QCoreApplication::instance());
  return production->manager;
}

void SlamDeviceManager::init() {
  if (started) return;
  // Set before the work, so a second init() does not retry a port that failed. Discovery starts
  // even if no port could be opened.
  started = true;
  initServers();
  startDiscovery();
}

void SlamDeviceManager::initServers() {
  // The order decides what is left after a failure: if pose fails, point cloud stays registered
  // and callback is not tried.
  for (const quint16 port :
       {settings.ports.pointCloud, settings.ports.pose, settings.ports.callback}) {
    if (const auto registered = ports.registerPort(port); !registered) {
      qCWarning(managerLog).noquote()
          << "cannot open the app's HTTP server on port" << port << ":" << registered.error().detail
          << "; later ports are not opened";
      return;
    }
  }
}

QList<SlamNetworkDevice> SlamDeviceManager::slamDevices() const {
  QList<SlamNetworkDevice> list;
  list.reserve(static_cast<qsizetype>(devices.size()));
  for (const Device& device : devices) list.append(device.record);
  return list;
}

Subscription SlamDeviceManager::onSlamChanged(
    std::function<void(const QList<SlamNetworkDevice>&)> listener) {
  const QMetaObject::Connection connection =
      connect(this, &SlamDeviceManager::slamChanged, this, std::move(listener));
  // A subscription may outlive the manager, whose destruction already drops the connection; the
  // guarded pointer then makes this a no-op.
  return Subscription([self = QPointer<SlamDeviceManager>(this), connection] {
    if (self) QObject::disconnect(connection);
  });
}

void SlamDeviceManager::notify() {
  emit slamChanged(slamDevices());
}

SlamRpc& SlamDeviceManager::obtainRpc(const QString& host, int port) {
  const QString key = hostKey(host);
  auto it = pool.find(key);
  if (it == pool.end()) it = pool.emplace(key, PooledLink{makeRpc(key, port), 0}).first;
  ++it->second.users;
  // The reference stays valid as the pool grows, because the link sits on the heap behind its
  // unique_ptr and entries are not erased.
  return *it->second.link;
}

void SlamDeviceManager::releaseRpc(SlamRpc& link) {
  // The link is looked up by its address, so one from elsewhere, or one without users, is ignored
  // instead of pushing the count below zero. With two users the first release goes from 2 to 1 and
  // keeps the connection; the second reaches 0 and disconnects, while the entry waits for the next
  // obtainRpc().
  const auto it = std::find_if(pool.begin(), pool.end(),
                               [&](const auto& entry) { return entry.second.link.get() == &link; });
  if (it == pool.end() || it->second.users == 0) return;
  if (--it->second.users == 0) link.disconnect();
}

int SlamDeviceManager::rpcUsers(const QString& host) const {
  const auto it = pool.find(hostKey(host));
  return it == pool.end() ? 0 : it->second.users;
}

void SlamDeviceManager::startDiscovery() {
  browse();
  scheduleRenewal();
}

void SlamDeviceManager::browse() {
  if (const auto browsing = browser.browse(settings.serviceType); !browsing) {
    qCWarning(managerLog) << "DNS-SD browse for" << settings.serviceType
                          << "did not start; it is tried again at the next renewal";
  }
}

void SlamDeviceManager::scheduleRenewal() {
  renewTimer = timers.startSingleShot(settings.renewInterval, [this] {
    // Arms the next round before renewing, so the chain does not depend on how the renewal goes.
    // With the default 30 s interval and 2 s pause, the browse stops at 30 s, runs again at 32 s
    // and stops at 60 s.
    scheduleRenewal();
    renewBrowse();
  });
}

void SlamDeviceManager::renewBrowse() {
  browser.stop();
  // Drops a pause that is still pending, so that two renewals cannot both lead to a browse().
  timers.cancel(pauseTimer);
  pauseTimer = timers.startSingleShot(settings.renewPause, [this] { browse(); });
}

// The service is taken by value because this coroutine outlives the signal that delivered it. The
// connected lambda discards the task, and QCoro lets it run on by itself.
QCoro::Task<> SlamDeviceManager::serviceFound(DiscoveredService service) {
  const QStringList candidates = SlamServiceTxt::candidateAddresses(service.txt);
  // Leaving before the counter is raised means an announcement without candidates neither touches
  // a listed device nor overtakes a running probe.
  if (candidates.isEmpty()) co_return;
  // Example: this find gets number 1 and starts probing; a lost event raises the counter to 2; the
  // probe ends, sees that 2 is not 1 and adds nothing.
  const quint64 event = ++serviceEvents[service.name];

  QPointer<SlamDeviceManager> self(this);
  const std::optional<QString> host = co_await getIpAddress(service.name, candidates);
  if (!self) co_return;
  // A lost event or a newer announcement of this name came in meanwhile.
  if (serviceEvents[service.name] != event) co_return;

  Device device{{service.name, QString(), service.port}, nullptr};
  // Without a confirmed address the device is still listed, with an empty host and no link.
  if (host) updateHost(device, *host);
  // The replaced device hands its link back after the new one took it, so a
  // shared link is not dropped in between.
  removeDevices(service.name);
  // Copying the Device passes on its one counted use of the link, as the struct has no destructor
  // that would release it. A device announced again moves to the end of the list.
  devices.push_back(device);
  notify();
}

void SlamDeviceManager::serviceLost(const DiscoveredService& service) {
  // Counted even if no such device is listed, because a probe for this name may still be running.
  ++serviceEvents[service.name];
  if (removeDevices(service.name)) notify();
}

bool SlamDeviceManager::removeDevices(const QString& serial) {
  const auto before = devices.size();
  for (auto it = devices.begin(); it != devices.end();) {
    if (it->record.serial == serial) {
      // Must come before the erase, which would drop the link pointer without giving its use back.
      releaseDevice(*it);
      it = devices.erase(it);
    } else {
      ++it;
    }
  }
  return devices.size() != before;
}

void SlamDeviceManager::updateHost(Device& device, const QString& host) {
  if (host == device.record.host) return;
  LogUtils::i(QStringLiteral("Device"), QStringLiteral("updateHost"),
              "from " + device.record.host + " to " + host);
  releaseDevice(device);
  device.record.host = host;
  SlamRpc& link = obtainRpc(host, device.record.port);
  device.link = &link;
  link.setAutoReconnect(true);
  link.connect();
}

void SlamDeviceManager::releaseDevice(Device& device) {
  // The pointer is cleared along with the release, so a second call for the same device cannot
  // give back a use twice.
  if (device.link) releaseRpc(*std::exchange(device.link, nullptr));
}

QCoro::Task<std::optional<QString>> SlamDeviceManager::getIpAddress(QString serial,
                                                                    QStringList candidates) {
  auto round = std::make_shared<ProbeRound>();
  round->serial = serial;
  // All tokens exist before the first probe starts, because a probe that finishes without waiting
  // cancels the whole set, including those of candidates not yet started.
  round->tokens.resize(static_cast<std::size_t>(candidates.size()));
  std::vector<QCoro::Task<>> probes;
  probes.reserve(round->tokens.size());
  // Each probe starts at once and runs until its first wait, so all run together.
  for (qsizetype i = 0; i < candidates.size(); ++i) {
    probes.push_back(probe(round, candidates[i], round->tokens[static_cast<std::size_t>(i)]));
  }
  // Every probe is awaited even after one has won, so the result is delivered when the last
  // cancelled probe has ended too.
  for (auto& running : probes) co_await running;
  LogUtils::i(managerTag, probeOperation,
              "slam" + serial + " ip:" + round->winner.value_or(QStringLiteral("null")));
  co_return round->winner;
}

QCoro::Task<> SlamDeviceManager::probe(std::shared_ptr<ProbeRound> round, QString candidate,
                                       CancelToken token) {
  LogUtils::i(managerTag, probeOperation, "slam" + round->serial + " check ip:" + candidate);
  // Binds to the timer source itself: the manager may be gone after the wait, so nothing below it
  // may go through this.
  TimerSource& clock = timers;
  const TimerSource::Handle timer =
      clock.startSingleShot(settings.probeTimeout, [token, candidate] {
        if (token.isCancelled()) return;
        LogUtils::i(managerTag, probeOperation, "cancelToken ip:" + candidate);
        // Captures are const inside this lambda, so a copy is cancelled; it shares its state with
        // the token the request holds.
        CancelToken(token).cancel(timeoutReason);
      });
  SorvikApi api(http, settings.api);
  api.setIp(candidate);
  const ResultData result = co_await api.getSnCode(token);
  clock.cancel(timer);
  if (round->winner || !result.isSuccess() || !result.data || !result.data->isObject()) co_return;
  const QJsonValue serial = result.data->toObject().value(QStringLiteral("serialNo"));
  // The type test matters: a missing serialNo would read as an empty text and so match an empty
  // serial.
  if (!serial.isString() || serial.toString() != round->serial) co_return;
  // Stored before the cancels, since cancelling can end another probe's request and resume that
  // probe inside the loop; it must already see a winner.
  round->winner = candidate;
  for (CancelToken& other : round->tokens) {
    if (!other.isCancelled()) other.cancel(confirmedReason);
  }
}

}  // namespace veyrun
