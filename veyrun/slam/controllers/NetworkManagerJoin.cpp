/*
 * Joins a WPA network by driving NetworkManager through a fixed series of steps. run() checks the
 * request, finds the Wi-Fi device and the access point, adds an unsaved profile, activates it and
 * waits until the daemon reports the activation as done. One deadline covers these steps, and each
 * hands its result or a reason text to the next through JoinStep. The two waiting loops share a
 * pattern: note the wake count, read the daemon's state, then sleep until a signal or a time
 * limit. Once the profile exists, a later failure goes through removeJoin() before it is reported.
 */
#include "slam/controllers/NetworkManagerJoin.h"

#include <algorithm>
#include <memory>

#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusServiceWatcher>
#include <QDeadlineTimer>
#include <QLoggingCategory>
#include <QUuid>

#include <qcoro/qcorosignal.h>
#include <tl/expected.hpp>

#include "slam/controllers/NetworkManagerDBus.h"

namespace veyrun {
namespace {

Q_LOGGING_CATEGORY(lcWifiJoin, "veyrun.slam.wifi", QtInfoMsg)

// How long removing a failed join's profile may take beyond the join's own time-out.
constexpr std::chrono::milliseconds joinCleanupLimit{2000};
// How often the access points are listed again while a scan runs, in case the daemon
// announces a new one in a way we do not follow.
constexpr std::chrono::milliseconds scanRecheck{1000};

using JoinProfileSettings = QMap<QString, QVariantMap>;
// A step's result, or why the join cannot go on.
template <class T>
using JoinStep = tl::expected<T, QString>;

struct JoinAccessPoint {
  QString path;
  QByteArray ssid;  // as the daemon has it, so a profile carries the exact bytes
};

// The time left, but at least 1 ms: an expired deadline, or one with 0.4 ms left that the cast
// cuts to 0, still gives a positive limit. The loop then wakes almost at once and its own deadline
// check ends it.
std::chrono::milliseconds joinTimeLeft(const QDeadlineTimer& deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline.remainingTimeAsDuration());
  return std::max(left, std::chrono::milliseconds{1});
}

// Waits for the next wake unless one has come since the caller read the count. With seen at 3 and
// a signal arriving during the caller's D-Bus call, the count is 4 and this returns at once;
// waiting for poked would miss that signal. The outcome of the wait is dropped because callers
// read the state again either way. The wake must live until this returns.
QCoro::Task<> awaitWakeOrTimeOut(nm::SignalWake* wake, int seen, std::chrono::milliseconds limit) {
  if (wake->count() != seen) co_return;
  static_cast<void>(co_await qCoro(wake, &nm::SignalWake::poked, limit));
}

// Returns the first access point in the daemon's order that carries the SSID. None stands for a
// failed call as well as for no match, since the caller looks again in both cases until its
// deadline.
QCoro::Task<std::optional<JoinAccessPoint>> listedAccessPoint(QDBusConnection bus, QString device,
                                                              QString ssid,
                                                              QDeadlineTimer deadline) {
  const QDBusMessage reply = co_await nm::call(bus, device, nm::wirelessInterface,
                                               QStringLiteral("GetAllAccessPoints"), {}, deadline);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
    co_return std::nullopt;
  }
  const QByteArray wanted = ssid.toUtf8();
  for (const QString& path : nm::objectPaths(reply.arguments().constFirst())) {
    const std::optional<QVariant> named = co_await nm::property(bus, path, nm::accessPointInterface,
                                                                QStringLiteral("Ssid"), deadline);
    // An access point can vanish between the listing and this read, so one that doesn't answer is
    // passed over rather than ending the search.
    if (!named) continue;
    const QByteArray bytes = named->toByteArray();
    // A name read with its invalid bytes replaced still finds its access point.
    if (bytes == wanted || nm::ssidText(bytes) == ssid) co_return JoinAccessPoint{path, bytes};
  }
  co_return std::nullopt;
}

QCoro::Task<JoinStep<JoinAccessPoint>> findAccessPoint(QDBusConnection bus, QString device,
                                                       QString ssid, QDeadlineTimer deadline) {
  // Owned by this coroutine's frame, so it stays alive across each co_await; destroying it at the
  // end also drops its signal connection.
  auto wake = std::make_unique<nm::SignalWake>();
  bus.connect(nm::service, device, nm::wirelessInterface, QStringLiteral("AccessPointAdded"),
              wake.get(), SLOT(arrive(QDBusMessage)));
  bool scanned = false;
  for (;;) {
    // Read before the listing, so an access point announced while the list or the scan request is
    // under way makes the wait below return at once.
    const int seen = wake->count();
    if (auto found = co_await listedAccessPoint(bus, device, ssid, deadline)) co_return *found;
    // Checked after the listing, so the list is looked at once more after the last wait before the
    // join gives up.
    if (deadline.hasExpired()) co_return tl::unexpected(QStringLiteral("no access point in range"));
    if (!scanned) {
      // One scan is requested per join; later rounds only list again.
      scanned = true;
      qCInfo(lcWifiJoin).noquote() << "scanning for" << ssid;
      // A refused scan (one ran moments ago) still leaves the list to watch.
      const QVariantList noOptions{QVariant::fromValue(QVariantMap())};
      static_cast<void>(co_await nm::call(bus, device, nm::wirelessInterface,
                                          QStringLiteral("RequestScan"), noOptions, deadline));
    }
    // Sleeps for the shorter of the recheck interval and the time left: with 5000 ms left that is
    // 1000 ms, with 300 ms left it is 300 ms.
    co_await awaitWakeOrTimeOut(wake.get(), seen, std::min(scanRecheck, joinTimeLeft(deadline)));
  }
}

// Builds the nested map NetworkManager takes as connection settings, section name to keys. A fresh
// UUID keeps a repeated join of the same network from clashing with an earlier profile, and with
// autoconnect off the daemon does not activate the profile by itself. The SSID goes in as the
// bytes the access point reported, because the text form used for the id may have lost invalid
// bytes.
JoinProfileSettings wpaProfile(const JoinAccessPoint& accessPoint, const QString& password) {
  return {
      {QStringLiteral("connection"),
       {{QStringLiteral("id"), nm::ssidText(accessPoint.ssid)},
        {QStringLiteral("uuid"), QUuid::createUuid().toString(QUuid::WithoutBraces)},
        {QStringLiteral("type"), QStringLiteral("802-11-wireless")},
        {QStringLiteral("autoconnect"), false}}},
      {QStringLiteral("802-11-wireless"),
       {{QStringLiteral("ssid"), accessPoint.ssid},
        {QStringLiteral("mode"), QStringLiteral("infrastructure")}}},
      {QStringLiteral("802-11-wireless-security"),
       {{QStringLiteral("key-mgmt"), QStringLiteral("wpa-psk")},
        {QStringLiteral("psk"), password}}},
  };
}

// For methods that answer with the path of the object they made. The method name leads the error
// text, so the log shows which step failed.
QCoro::Task<JoinStep<QString>> objectReply(QDBusConnection bus, QString path, QString interface,
                                           QString method, QVariantList arguments,
                                           QDeadlineTimer deadline) {
  const QDBusMessage reply =
      co_await nm::call(bus, path, interface, method, std::move(arguments), deadline);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
    co_return tl::unexpected(method + QStringLiteral(" failed: ") + nm::errorText(reply));
  }
  co_return qvariant_cast<QDBusObjectPath>(reply.arguments().constFirst()).path();
}

QCoro::Task<JoinStep<void>> awaitActivated(QDBusConnection bus, QString active,
                                           QDeadlineTimer deadline) {
  // The signals are connected before the first read of the state, so an activation that finishes
  // in between is either seen by that read or wakes the loop. Signals only wake it; the decision
  // rests on the property.
  auto wake = std::make_unique<nm::SignalWake>();
  bus.connect(nm::service, active, nm::propertiesInterface, QStringLiteral("PropertiesChanged"),
              wake.get(), SLOT(arrive(QDBusMessage)));
  bus.connect(nm::service, active, nm::activeInterface, QStringLiteral("StateChanged"), wake.get(),
              SLOT(arrive(QDBusMessage)));
  // The daemon leaving ends the wait at once instead of at the time-out.
  QDBusServiceWatcher watcher(nm::service, bus, QDBusServiceWatcher::WatchForUnregistration);
  QObject::connect(&watcher, &QDBusServiceWatcher::serviceUnregistered, wake.get(),
                   &nm::SignalWake::poke);
  for (;;) {
    const int seen = wake->count();
    const std::optional<QVariant> state =
        co_await nm::property(bus, active, nm::activeInterface, QStringLiteral("State"), deadline);
    // This is also how a departed daemon shows: the watcher's poke wakes the loop and the state
    // can no longer be read.
    if (!state) co_return tl::unexpected(QStringLiteral("the activation is gone"));
    switch (static_cast<nm::ActiveState>(state->toUInt())) {
      case nm::ActiveState::activated:
        co_return JoinStep<void>{};
      case nm::ActiveState::deactivating:
      case nm::ActiveState::deactivated:
        co_return tl::unexpected(QStringLiteral("NetworkManager gave the activation up"));
      // Not settled yet, so the loop goes on waiting. A value outside the enum matches no case and
      // is treated the same way.
      case nm::ActiveState::unknown:
      case nm::ActiveState::activating:
        break;
    }
    if (deadline.hasExpired()) co_return tl::unexpected(QStringLiteral("not activated in time"));
    co_await awaitWakeOrTimeOut(wake.get(), seen, joinTimeLeft(deadline));
  }
}

// Undoes what a failed join made: the activation first, then the profile.
QCoro::Task<> removeJoin(QDBusConnection bus, std::optional<QString> active, QString profile,
                         QString ssid) {
  // A deadline of its own, since the join's may already be used up when this runs. Both calls
  // share it: if deactivating takes 500 ms of the 2000, 1500 are left for the deletion.
  const QDeadlineTimer deadline(joinCleanupLimit);
  if (active) {
    const QVariantList activation{QVariant::fromValue(QDBusObjectPath(*active))};
    // The result is ignored, because the profile should be deleted whether or not the activation
    // was still there.
    static_cast<void>(co_await nm::call(bus, nm::managerPath, nm::managerInterface,
                                        QStringLiteral("DeactivateConnection"), activation,
                                        deadline));
  }
  const QDBusMessage deleted =
      co_await nm::call(bus, profile, nm::profileInterface, QStringLiteral("Delete"), {}, deadline);
  // A failed deletion is only logged; the join has failed already and its caller gets the same
  // outcome.
  if (deleted.type() != QDBusMessage::ReplyMessage) {
    qCInfo(lcWifiJoin).noquote()
        << QStringLiteral("the profile of the failed join of %1 could not be removed: %2")
               .arg(ssid, nm::errorText(deleted));
  }
}

NetworkManagerJoin::Outcome joinFailed(const QString& ssid, QString reason,
                                       const QString& password) {
  // A daemon's error text never echoes the key here, even if it quoted what it was given.
  if (!password.isEmpty()) reason.replace(password, QStringLiteral("(password)"));
  qCInfo(lcWifiJoin).noquote() << QStringLiteral("could not join %1: %2").arg(ssid, reason);
  return {};
}

}  // namespace

QCoro::Task<NetworkManagerJoin::Outcome> NetworkManagerJoin::run(QDBusConnection bus,
                                                                 WifiJoinRequest request) {
  const QString ssid = request.ssid;
  const QString password = request.password;
  if (ssid.isEmpty()) co_return joinFailed(ssid, QStringLiteral("no network name"), {});
  // Rejected before the daemon is contacted: 7 or 64 characters fail here, 8 and 63 pass.
  if (password.size() < shortestPassword || password.size() > longestPassword) {
    co_return joinFailed(
        ssid, QStringLiteral("the password is not a WPA passphrase (8 to 63 characters)"), {});
  }
  // QtDBus can marshal the nested settings map only once its type is registered, so this must come
  // before the profile is sent. Registering again on a later join does no harm.
  qDBusRegisterMetaType<JoinProfileSettings>();
  // Started once for all the steps: of a 30 s time-out, 12 s spent finding the access point leave
  // 18 s to add and activate the profile.
  const QDeadlineTimer deadline(request.timeout);
  qCInfo(lcWifiJoin).noquote() << "joining" << ssid;

  const std::optional<QString> device = co_await nm::wifiDevice(bus, deadline);
  if (!device) {
    co_return joinFailed(ssid, QStringLiteral("NetworkManager or its Wi-Fi device is not there"),
                         password);
  }
  const JoinStep<JoinAccessPoint> accessPoint =
      co_await findAccessPoint(bus, *device, ssid, deadline);
  if (!accessPoint) co_return joinFailed(ssid, accessPoint.error(), password);

  // In the daemon's memory only: nothing of the network is written to its disk. The argument
  // lists are named, not braced in the calls: GCC 12 mishandles those in a co_await.
  const QVariantList settings{QVariant::fromValue(wpaProfile(*accessPoint, password))};
  const JoinStep<QString> profile =
      co_await objectReply(bus, nm::settingsPath, nm::settingsInterface,
                           QStringLiteral("AddConnectionUnsaved"), settings, deadline);
  if (!profile) co_return joinFailed(ssid, profile.error(), password);

  // ActivateConnection takes the profile, the device and the access point in this order; all three
  // are object paths, so a swap would not show in the types.
  const QVariantList activation{QVariant::fromValue(QDBusObjectPath(*profile)),
                                QVariant::fromValue(QDBusObjectPath(*device)),
                                QVariant::fromValue(QDBusObjectPath(accessPoint->path))};
  const JoinStep<QString> active =
      co_await objectReply(bus, nm::managerPath, nm::managerInterface,
                           QStringLiteral("ActivateConnection"), activation, deadline);
  if (!active) {
    // The profile exists by now but there is no activation path to deactivate, so only the profile
    // is removed.
    co_await removeJoin(bus, std::nullopt, *profile, ssid);
    co_return joinFailed(ssid, active.error(), password);
  }
  const JoinStep<void> activated = co_await awaitActivated(bus, *active, deadline);
  if (!activated) {
    co_await removeJoin(bus, *active, *profile, ssid);
    co_return joinFailed(ssid, activated.error(), password);
  }
  qCInfo(lcWifiJoin).noquote() << "joined" << ssid;
  // The profile stays with the daemon, and its path goes to the caller as the handle to it.
  co_return Outcome{.joined = true, .profile = *profile};
}

}  // namespace veyrun
