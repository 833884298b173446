/*
 * Puts one stable set of listener lists between the app and a receiver that can be swapped. Events
 * run from the device through three forwarding subscriptions into those lists, so listeners stay
 * subscribed when setDevice replaces the device. Point measurements run on the same device and are
 * dropped with it. The forwarding and the measurer have to go before the device they refer to.
 */
#include "kavo/rtk/device/KavoRepository.h"

#include "kavo/rtk/core/RtkConsole.h"
#include "kavo/rtk/core/connection/simulator/Kavo100Simulator.h"
#include "utils/AppInstance.h"

namespace kavo {
namespace {

// Stands for a database the app does not have yet: every check fails and changes nothing.
class NoApnDatabase final : public ApnDatabase {
 public:
  QCoro::Task<veyrun::Result<std::optional<QList<cosa::CosaItem>>, ApnDatabaseError>> getCosaList(
      QString, QString) override {
    co_return veyrun::failure(ApnDatabaseError::unreadable,
                              QStringLiteral("no APN database in this build"));
  }
};

QString stateText(ConnectState state) {
  switch (state) {
    case ConnectState::disconnected:
      return QStringLiteral("disconnected");
    case ConnectState::connecting:
      return QStringLiteral("connecting");
    case ConnectState::connected:
      return QStringLiteral("connected");
  }
  return {};
}

}  // namespace

// NoApnDatabase is built only when no database was given. The database pointer is set after
// unavailableDatabase because the members are declared in that order, and so it is never null.
KavoRepository::KavoRepository(KavoRepositoryDeps deps)
    : timers(deps.timers),
      unavailableDatabase(deps.apnDatabase ? nullptr : std::make_unique<NoApnDatabase>()),
      database(deps.apnDatabase ? deps.apnDatabase : unavailableDatabase.get()),
      measurers(std::move(deps.measurers)),
      ntrip(deps.ntrip) {
  if (!deps.apnDatabase) {
    qCInfo(rtkConsole) << "no APN database reader yet: APN checks are skipped";
  }
}

KavoRepository::~KavoRepository() {
  // The forwarding goes before the device it listens to.
  statusForwarding.cancel();
  dataForwarding.cancel();
  stateForwarding.cancel();
  measurer.reset();
  current.reset();
}

KavoRepository& KavoRepository::instance() {
  return veyrun::AppInstance<KavoRepository>::get();
}

KavoRepository* KavoRepository::installed() {
  return veyrun::AppInstance<KavoRepository>::find();
}

RtkProxyDeps KavoRepository::proxyDeps() {
  return RtkProxyDeps{.timers = timers, .apnDatabase = *database, .ntrip = ntrip};
}

// Cuts the old device's forwarding before replacing it, so nothing it sends while going away
// reaches the listeners. The measurer was made on a reference to the old device and must go first
// too. A null device leaves the repository without a receiver.
void KavoRepository::setDevice(std::unique_ptr<KavoDevice> device) {
  statusForwarding.cancel();
  dataForwarding.cancel();
  stateForwarding.cancel();
  measurer.reset();
  current = std::move(device);
  if (!current) return;
  statusForwarding =
      current->status().listen([this](const RtkStatus& status) { statusListeners.send(&status); });
  dataForwarding =
      current->data().listen([this](const QString& chunk) { dataListeners.send(chunk); });
  stateForwarding = current->connectState().listen([this](ConnectState state) {
    qCDebug(rtkConsole).noquote() << "ConnectionState:Repository " + stateText(state);
    // Stored before sending, so a listener that asks for state() or subscribes anew during the
    // call already sees this state.
    currentState = state;
    stateListeners.send(state);
  });
}

KavoDevice& KavoRepository::newTestDevice() {
  // The returned device belongs to the repository; the reference ends with the next setDevice.
  setDevice(std::make_unique<KavoDevice>(QString::fromLatin1(testDeviceName),
                                         std::make_unique<Kavo100Simulator>(timers), proxyDeps()));
  return *current;
}

veyrun::Subscription KavoRepository::listenRtkStatus(
    std::function<void(const RtkStatus&)> listener) {
  // The list carries a pointer, so the status is not copied on its way; the wrapper turns it back
  // into a reference.
  return statusListeners.add(
      [listener = std::move(listener)](const RtkStatus* status) { listener(*status); });
}

veyrun::Subscription KavoRepository::listenState(std::function<void(ConnectState)> listener) {
  // This first call runs before the caller holds its subscription.
  if (currentState) listener(*currentState);
  return stateListeners.add(std::move(listener));
}

veyrun::Subscription KavoRepository::listenData(std::function<void(const QString&)> listener) {
  return dataListeners.add(std::move(listener));
}

void KavoRepository::pointMeasure(MeasureCallbacks callbacks, int total) {
  if (!current) {
    if (callbacks.onError) callbacks.onError(MeasureError::noDevice);
    return;
  }
  // Satellite details would crowd the fixes the measurement samples.
  (void)current->satelliteInfo(false);
  if (!measurers) {
    qCWarning(rtkConsole) << "no point measurement in this build: nothing is sampled";
    return;
  }
  // The new measurement is made before the assignment destroys the previous one.
  measurer = measurers(*current);
  // Copies of the caller's callbacks, because the wrappers below take their places in the struct.
  auto onError = callbacks.onError;
  auto onResult = callbacks.onResult;
  callbacks.onError = [this, onError](MeasureError error) {
    if (onError) onError(error);
    // Destroyed through its own method but not freed: the measurer keeps this callback and may
    // still be running it. The object stays until the next measurement or device.
    if (measurer) measurer->destroy();
  };
  callbacks.onResult = [this, onResult](const GpsPoint& point) {
    if (onResult) onResult(point);
    if (measurer) measurer->destroy();
  };
  measurer->start(total, std::move(callbacks));
}

void KavoRepository::cancelMeasure() {
  if (measurer) measurer->cancel();
}

}  // namespace kavo
