/*
 * Answers Wi-Fi questions and requests by calling NetworkManager over D-Bus, and turns the
 * daemon's signals into change notices and host reports. The facts of the current Wi-Fi are read
 * anew for each question, under one deadline for the whole reading. Manager signals are merged
 * into the last seen connectivity and give a notice only when it differs, while device signals
 * first need the daemon to say that the device is a Wi-Fi one. Coroutines that touch members after
 * an await hold a QPointer and test it, because the object may be destroyed while they wait.
 */
#include "slam/controllers/NetworkManagerWifi.h"

#include <utility>

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDeadlineTimer>
#include <QLoggingCategory>
#include <QPointer>

#include "channel/ChannelRegistry.h"
#include "channel/WifiStateSender.h"
#include "slam/controllers/NetworkManagerDBus.h"
#include "slam/controllers/NetworkManagerJoin.h"
#include "utils/AsyncMutex.h"
#include "utils/Detached.h"

namespace veyrun {
namespace {

Q_LOGGING_CATEGORY(lcNetworkManagerWifi, "veyrun.slam.wifi", QtInfoMsg)

struct CurrentWifi {
  // Each field is empty when its own reading gave nothing, so a name can be known while the
  // address is not.
  std::optional<QString> name;
  std::optional<QString> bssid;
  std::optional<QString> ipv4;
};

// Walks from the Wi-Fi device to its active access point for name and BSSID, then back to the
// device for its IPv4 configuration. The bus is taken by value, so the walk needs nothing of the
// object that started it.
QCoro::Task<CurrentWifi> readCurrentWifi(QDBusConnection bus) {
  // One deadline covers all the calls: if the first ones use up 1500 ms, the rest have 500 ms left
  // together.
  const QDeadlineTimer deadline(NetworkManagerWifi::readLimit);
  const std::optional<QString> device = co_await nm::wifiDevice(bus, deadline);
  if (!device) co_return CurrentWifi{};
  const std::optional<QString> accessPoint = co_await nm::objectProperty(
      bus, *device, nm::wirelessInterface, QStringLiteral("ActiveAccessPoint"), deadline);
  // Without an active access point the address is not read either, even if the device has an IPv4
  // configuration.
  if (!accessPoint) co_return CurrentWifi{};
  // Each reading is awaited into a name before it is tested: GCC 12 never frees
  // the frame of a coroutine whose if-condition awaits.
  CurrentWifi current;
  const auto ssid = co_await nm::property(bus, *accessPoint, nm::accessPointInterface,
                                          QStringLiteral("Ssid"), deadline);
  if (ssid) current.name = nm::ssidText(ssid->toByteArray());
  const auto bssid = co_await nm::property(bus, *accessPoint, nm::accessPointInterface,
                                           QStringLiteral("HwAddress"), deadline);
  // An empty address counts as unknown, so a caller that gets a BSSID gets one with text in it.
  if (bssid && !bssid->toString().isEmpty()) current.bssid = bssid->toString();
  const auto config = co_await nm::objectProperty(bus, *device, nm::deviceInterface,
                                                  QStringLiteral("Ip4Config"), deadline);
  // The name and BSSID already read are kept when there is no IPv4 configuration to follow.
  if (!config) co_return current;
  const auto addresses = co_await nm::property(bus, *config, nm::ip4Interface,
                                               QStringLiteral("AddressData"), deadline);
  if (addresses) current.ipv4 = nm::firstAddress(*addresses);
  co_return current;
}

// The app's handler may be absent or refuse; the host only notes it.
QCoro::Task<> logRefusedReport(QCoro::Task<tl::expected<void, HostError>> report) {
  // The task is a by-value parameter, so it lives in this frame until it has finished, even though
  // the caller detaches and forgets it.
  const auto answer = co_await std::move(report);
  if (!answer) {
    qCDebug(lcNetworkManagerWifi).noquote()
        << "host Wi-Fi report refused:" << QString::fromStdString(answer.error().code());
  }
}

}  // namespace

// The parameter is moved into the member first, so the watcher must be given this->bus. That
// relies on bus being declared before watcher in the class.
NetworkManagerWifi::NetworkManagerWifi(QDBusConnection bus, QObject* parent)
    : QObject(parent),
      bus(std::move(bus)),
      watcher(nm::service, this->bus, QDBusServiceWatcher::WatchForOwnerChange),
      joining(std::make_shared<AsyncMutex>()) {
  connect(&watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
          [this](const QString& /*service*/, const QString& /*oldOwner*/, const QString& newOwner) {
            onOwnerChanged(newOwner);
          });
  // Starting a running timer again only moves its end, so overlapping checks lead to one retry, 2
  // s after the last unanswered one.
  presenceRetry.setSingleShot(true);
  presenceRetry.setInterval(readLimit);
  connect(&presenceRetry, &QTimer::timeout, this, [this] { detach(checkPresence()); });
  // Subscribed before the first check, so a signal sent while that check is waiting is not missed.
  subscribe();
  detach(checkPresence());
}

NetworkManagerWifi::~NetworkManagerWifi() = default;

// QtDBus finds these slots by their signature text at run time. Renaming one or changing its
// parameter types without changing the text here stops delivery without a compile error.
void NetworkManagerWifi::subscribe() {
  // QtDBus follows the owner of the daemon's name, so these hold across its restarts.
  bus.connect(nm::service, nm::managerPath, nm::managerInterface, QStringLiteral("StateChanged"),
              this, SLOT(onManagerState(uint)));
  bus.connect(nm::service, nm::managerPath, nm::propertiesInterface,
              QStringLiteral("PropertiesChanged"), this,
              SLOT(onManagerProperties(QString, QVariantMap, QStringList)));
  // Any device: which one is the Wi-Fi device is asked when one changes.
  bus.connect(nm::service, QString(), nm::deviceInterface, QStringLiteral("StateChanged"), this,
              SLOT(onDeviceState(uint, uint, uint, QDBusMessage)));
}

// Each of the three facts costs a whole walk, so answers asked for one after another may describe
// different networks if the Wi-Fi changes in between.
QCoro::Task<std::optional<QString>> NetworkManagerWifi::currentWifiName() {
  co_return (co_await readCurrentWifi(bus)).name;
}

QCoro::Task<std::optional<QString>> NetworkManagerWifi::currentBssid() {
  co_return (co_await readCurrentWifi(bus)).bssid;
}

QCoro::Task<std::optional<QString>> NetworkManagerWifi::currentIpv4Address() {
  co_return (co_await readCurrentWifi(bus)).ipv4;
}

// False covers more than Wi-Fi switched off: it is also the answer when there is no Wi-Fi device
// or the property could not be read.
QCoro::Task<bool> NetworkManagerWifi::isWifiEnabled() {
  // The connection is copied before the first await, so the later call does not reach into an
  // object that may be gone.
  const QDBusConnection connection = bus;
  const QDeadlineTimer deadline(readLimit);
  const std::optional<QString> device = co_await nm::wifiDevice(connection, deadline);
  if (!device) co_return false;
  const std::optional<QVariant> enabled =
      co_await nm::property(connection, nm::managerPath, nm::managerInterface,
                            QStringLiteral("WirelessEnabled"), deadline);
  co_return enabled && enabled->toBool();
}

// The answer tells whether the property write was taken; nothing here waits for the device to come
// up or to join a network.
QCoro::Task<bool> NetworkManagerWifi::enableWifi() {
  const QDBusConnection connection = bus;
  const QDeadlineTimer deadline(readLimit);
  const std::optional<QString> device = co_await nm::wifiDevice(connection, deadline);
  if (!device) co_return false;
  qCInfo(lcNetworkManagerWifi) << "switching Wi-Fi on";
  const bool taken = co_await nm::setProperty(connection, nm::managerPath, nm::managerInterface,
                                              QStringLiteral("WirelessEnabled"), true, deadline);
  if (!taken) qCInfo(lcNetworkManagerWifi) << "NetworkManager did not switch Wi-Fi on";
  co_return taken;
}

// The mutex and the connection are held in the frame, so a waiting join can run to its end after
// this object is destroyed. Members are reached only through self.
QCoro::Task<bool> NetworkManagerWifi::joinWpa(WifiJoinRequest request) {
  const QPointer<NetworkManagerWifi> self(this);
  const std::shared_ptr<AsyncMutex> held = joining;
  const QDBusConnection connection = bus;
  // Held until the coroutine ends. It is declared after held, so it is released while the mutex
  // still exists.
  const AsyncMutex::Guard turn = co_await held->lock();
  const NetworkManagerJoin::Outcome outcome =
      co_await NetworkManagerJoin::run(connection, std::move(request));
  // A failed join leaves joinedProfile alone, so the profile of the last success is still known to
  // a later join that has to remove it.
  if (!outcome.joined) co_return false;
  std::optional<QString> previous;
  // After a join through profile A, one through B puts A in previous and B in joinedProfile, and A
  // is deleted below. If the daemon gives A again the two are equal and nothing is deleted; with
  // the object gone, previous stays empty.
  if (self) previous = std::exchange(self->joinedProfile, outcome.profile);
  if (previous && previous != outcome.profile) {
    // Still under the lock: one profile of ours in the daemon at a time.
    static_cast<void>(co_await nm::call(connection, *previous, nm::profileInterface,
                                        QStringLiteral("Delete"), {}, QDeadlineTimer(readLimit)));
  }
  co_return true;
}

// The signal carries the state alone, so the other two fields are taken over from seen and the
// comparison still covers the whole record.
void NetworkManagerWifi::onManagerState(uint state) {
  Connectivity next = seen;
  next.state = state;
  noteConnectivity(next);
}

void NetworkManagerWifi::onManagerProperties(const QString& interface, const QVariantMap& changed,
                                             const QStringList& /*invalidated*/) {
  // One object path serves several interfaces, and the signal names the one whose properties
  // changed.
  if (interface != nm::managerInterface) return;
  Connectivity next = seen;
  // The map holds only what changed. A key that is absent keeps its last seen value instead of
  // being reset.
  if (const auto state = changed.find(QStringLiteral("State")); state != changed.end()) {
    next.state = state->toUInt();
  }
  if (const auto level = changed.find(QStringLiteral("Connectivity")); level != changed.end()) {
    next.connectivity = level->toUInt();
  }
  if (const auto primary = changed.find(QStringLiteral("PrimaryConnection"));
      primary != changed.end()) {
    next.primaryConnection = qvariant_cast<QDBusObjectPath>(*primary).path();
  }
  noteConnectivity(next);
}

// The subscription covers every device, and the arguments do not say which one it was; only the
// message's path does.
void NetworkManagerWifi::onDeviceState(uint newState, uint oldState, uint /*reason*/,
                                       const QDBusMessage& message) {
  detach(noteDeviceChange(message.path(), newState, oldState));
}

// The arguments are taken by value because the signal's own are gone by the time the daemon
// answers. The two states come from the signal, so each transition is judged by its own pair even
// if the device has moved on since.
QCoro::Task<> NetworkManagerWifi::noteDeviceChange(QString device, uint newState, uint oldState) {
  const QPointer<NetworkManagerWifi> self(this);
  const std::optional<QVariant> type = co_await nm::property(
      bus, device, nm::deviceInterface, QStringLiteral("DeviceType"), QDeadlineTimer(readLimit));
  // A device whose type cannot be read is treated like one that is not Wi-Fi: no notice and no
  // report.
  if (!self || !type || type->toUInt() != nm::deviceTypeWifi) co_return;
  emit changes.changed();
  reportLink(newState, oldState);
}

// Gives at most one report for a transition, and the order of the tests matters. Activated to
// unavailable is onLost, not onUnavailable, because leaving the activated state is tested first.
// Disconnected to unavailable is onUnavailable, and activated to activated is nothing.
void NetworkManagerWifi::reportLink(uint newState, uint oldState) {
  const bool was = oldState == nm::deviceStateActivated;
  const bool is = newState == nm::deviceStateActivated;
  const WifiStateSender host(ChannelRegistry::instance());
  std::optional<QCoro::Task<tl::expected<void, HostError>>> report;
  if (is && !was) {
    report.emplace(host.onAvailable());
  } else if (was && !is) {
    report.emplace(host.onLost());
  } else if (newState <= nm::deviceStateUnavailable && oldState > nm::deviceStateUnavailable) {
    report.emplace(host.onUnavailable());
  }
  if (report) detach(logRefusedReport(std::move(*report)));
}

// If StateChanged brings state 70 and PropertiesChanged then repeats 70, the second record equals
// seen and ends here, so listeners hear of it once.
void NetworkManagerWifi::noteConnectivity(const Connectivity& next) {
  // The daemon tells one change twice (StateChanged and the property's change).
  if (next == seen) return;
  seen = next;
  emit changes.changed();
}

// Losing the daemon forgets the connectivity, so the old values are not compared with those of a
// later daemon. The notice goes out without any comparison, and on arrival it does not wait for
// the check to finish.
void NetworkManagerWifi::onOwnerChanged(const QString& newOwner) {
  if (newOwner.isEmpty()) {
    seen = {};
    reportPresence(QStringLiteral("no Wi-Fi: NetworkManager left the system bus"));
  } else {
    detach(checkPresence());
  }
  emit changes.changed();
}

QCoro::Task<> NetworkManagerWifi::checkPresence() {
  const QPointer<NetworkManagerWifi> self(this);
  const QDBusConnection connection = bus;
  if (!connection.isConnected()) {
    reportPresence(
        QStringLiteral("no Wi-Fi: no system bus (%1)").arg(connection.lastError().message()));
    co_return;
  }
  // Shared by GetAll and the device lookup, so the time the first takes is missing from the
  // second.
  const QDeadlineTimer deadline(readLimit);
  const QVariantList manager{nm::managerInterface};
  const QDBusMessage all = co_await nm::call(connection, nm::managerPath, nm::propertiesInterface,
                                             QStringLiteral("GetAll"), manager, deadline);
  if (!self) co_return;
  if (all.type() != QDBusMessage::ReplyMessage || all.arguments().isEmpty()) {
    self->reportPresence(QStringLiteral("no Wi-Fi: NetworkManager is not on the system bus (%1)")
                             .arg(all.errorName()));
    co_return;
  }
  // What the daemon reports at start is the state changes are measured from, not a change.
  const auto properties = qdbus_cast<QVariantMap>(all.arguments().constFirst());
  // Assigned directly, not through noteConnectivity, so no notice goes out. A property missing
  // from the reply becomes 0 or an empty path here, not an empty optional.
  self->seen = Connectivity{
      .state = properties.value(QStringLiteral("State")).toUInt(),
      .connectivity = properties.value(QStringLiteral("Connectivity")).toUInt(),
      .primaryConnection =
          qvariant_cast<QDBusObjectPath>(properties.value(QStringLiteral("PrimaryConnection")))
              .path()};
  const nm::WifiDeviceLookup lookup = co_await nm::lookUpWifiDevice(connection, deadline);
  if (!self) co_return;
  if (lookup.unanswered) {
    // A busy daemon is not one without Wi-Fi: ask again rather than report none for the run.
    self->reportPresence(
        QStringLiteral("Wi-Fi not known yet: NetworkManager did not answer (%1); asking again")
            .arg(*lookup.unanswered));
    self->presenceRetry.start();
    co_return;
  }
  // An overlapping check may have left a retry waiting; a definite answer makes it needless.
  self->presenceRetry.stop();
  if (lookup.device) {
    self->reportPresence(QStringLiteral("Wi-Fi through NetworkManager on ") + *lookup.device);
  } else {
    self->reportPresence(QStringLiteral("no Wi-Fi: NetworkManager manages no Wi-Fi device"));
  }
}

// Only the last line is remembered, so retries that end the same way log once, while a different
// error text is logged again.
void NetworkManagerWifi::reportPresence(const QString& line) {
  if (reported == line) return;
  reported = line;
  qCInfo(lcNetworkManagerWifi).noquote() << line;
}

}  // namespace veyrun
