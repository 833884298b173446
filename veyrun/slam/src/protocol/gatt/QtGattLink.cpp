/*
 * Runs a low-energy connection as the central and turns Qt's signals into results that coroutines
 * can await. An awaiting operation registers a GattPending through track(), ties Qt signals to it,
 * starts the Qt call and suspends until a signal, a lost link or the time-out ends the wait. Calls
 * build on one another: connectDevice() makes the controller, discoverServices() fills the service
 * list, and read(), write() and setNotifications() look their target up in that list through
 * findTarget(). The shared connection state gates them, and it follows the controller's signals
 * except where the link drops the controller itself.
 */
#include "slam/src/protocol/gatt/QtGattLink.h"

#include <algorithm>

#include <QBluetoothUuid>
#include <QLoggingCategory>
#include <QLowEnergyCharacteristic>
#include <QLowEnergyDescriptor>
#include <QLowEnergyService>

#include "slam/src/protocol/gatt/GattPending.h"

namespace veyrun {
namespace {

Q_LOGGING_CATEGORY(gattLog, "veyrun.slam.gatt")

QString uuidText(const QBluetoothUuid& uuid) {
  // Both the reported UUIDs and the lookups in findTarget() use this one form, because they are
  // compared as plain strings. The 16-bit 0x180F, for example, becomes
  // 0000180f-0000-1000-8000-00805f9b34fb.
  return uuid.toString(QUuid::WithoutBraces).toLower();
}

GattProperties propertiesOf(const QLowEnergyCharacteristic& characteristic) {
  // Only four of Qt's flags are carried over, so a characteristic that offers nothing but
  // indications comes out with all four false.
  const QLowEnergyCharacteristic::PropertyTypes types = characteristic.properties();
  return GattProperties{
      .read = types.testFlag(QLowEnergyCharacteristic::Read),
      .write = types.testFlag(QLowEnergyCharacteristic::Write),
      .writeWithoutResponse = types.testFlag(QLowEnergyCharacteristic::WriteNoResponse),
      .notify = types.testFlag(QLowEnergyCharacteristic::Notify)};
}

GattResult<void> withoutValue(const GattResult<QByteArray>& outcome) {
  if (!outcome) return tl::unexpected(outcome.error());
  return {};
}

}  // namespace

QtGattLink::QtGattLink(QBluetoothDeviceInfo device, GattLinkSettings settings, QObject* parent)
    : QObject(parent), device(std::move(device)), settings(settings) {}

QtGattLink::~QtGattLink() {
  // Waiters are not resumed from here: their time-outs end them once this object is gone.
  dropController();
}

QString QtGattLink::address() const {
  return device.address().toString();
}

Subscription QtGattLink::listenConnectionState(std::function<void(GattConnectionState)> listener) {
  return state.listen(std::move(listener));
}

Subscription QtGattLink::listenMtu(std::function<void(int)> listener) {
  return currentMtu.listen(std::move(listener));
}

Subscription QtGattLink::listenNotifications(
    std::function<void(const GattNotification&)> listener) {
  return notifications.listen(std::move(listener));
}

// The caller owns the operation, usually inside its coroutine frame, and inFlight only watches it.
// A finished operation leaves a null QPointer behind; these are swept out here, so after three
// finished reads the next call removes three entries before it adds its own.
std::unique_ptr<GattPending> QtGattLink::track() {
  auto pending = std::make_unique<GattPending>();
  std::erase_if(inFlight, [](const QPointer<GattPending>& p) { return p.isNull(); });
  inFlight.emplace_back(pending.get());
  return pending;
}

void QtGattLink::failInFlight(GattErrorCode code, const QString& detail) {
  for (const QPointer<GattPending>& pending : inFlight) {
    if (pending) pending->fail(code, detail);
  }
  inFlight.clear();
}

// Handlers are cut before anything is torn down, so closing the link here does not run
// onControllerState() on a half-dropped object. The price is that no signal updates the state or
// ends the waiters: callers that go on using the link must do both themselves. Services go first
// because they depend on the controller.
void QtGattLink::dropController() {
  for (const auto& service : services) QObject::disconnect(service.get(), nullptr, this, nullptr);
  services.clear();
  if (controller) {
    QObject::disconnect(controller.get(), nullptr, this, nullptr);
    controller->disconnectFromDevice();
    controller.reset();
  }
}

QCoro::Task<GattResult<void>> QtGattLink::connectDevice() {
  // The link can be destroyed while the coroutine is suspended. This pointer lives in the
  // coroutine frame and turns null then, so it must be tested after the wait and before any member
  // is touched.
  const QPointer<QtGattLink> self(this);
  if (state.value() != GattConnectionState::disconnected) {
    co_return failure(GattErrorCode::refused, QStringLiteral("already connecting or connected"));
  }
  // Clears what an earlier connection left behind: when the peer drops the link,
  // onControllerState() changes the state but keeps the old controller and its services.
  dropController();
  controller.reset(QLowEnergyController::createCentral(device));
  QLowEnergyController* current = controller.get();
  QObject::connect(current, &QLowEnergyController::stateChanged, this,
                   &QtGattLink::onControllerState);
  QObject::connect(current, &QLowEnergyController::errorOccurred, this,
                   &QtGattLink::onControllerError);
  QObject::connect(current, &QLowEnergyController::mtuChanged, this,
                   [this](int mtu) { currentMtu.set(mtu); });
  // The controller outlives single discoveries, so this is connected once and finds the current
  // waiter through the member, which is null when nobody waits.
  QObject::connect(current, &QLowEnergyController::discoveryFinished, this, [this] {
    if (discovering) discovering->succeed();
  });
  const std::unique_ptr<GattPending> pending = track();
  connecting = pending.get();
  // A missing adapter can already be recorded when the controller is created, before the handlers
  // above were connected, so the error is read directly. The state stays disconnected on this
  // path, which leaves a later attempt possible.
  if (current->error() == QLowEnergyController::InvalidBluetoothAdapterError) {
    pending->fail(GattErrorCode::noAdapter, QStringLiteral("no Bluetooth adapter"));
  } else {
    // Set before the call into Qt, so a second connectDevice() is refused even if Qt has not
    // reported its own connecting state yet.
    state.set(GattConnectionState::connecting);
    current->connectToDevice();
  }
  const GattResult<QByteArray> outcome =
      co_await pending->wait(settings.connectTimeout, QStringLiteral("connect"));
  if (!self) co_return failure(GattErrorCode::disconnected, QStringLiteral("link closed"));
  if (!outcome) {
    qCWarning(gattLog).noquote() << "BLE connect to" << address()
                                 << "failed:" << outcome.error().detail;
    // After a time-out the controller may still be trying, so it is dropped. That also silences
    // its signals, so the state is set by hand; left at connecting, it would make the next
    // connectDevice() refuse.
    if (outcome.error().code == GattErrorCode::timedOut) {
      // No automatic reconnection: the attempt ends here.
      dropController();
      state.set(GattConnectionState::disconnected);
    }
    co_return tl::unexpected(outcome.error());
  }
  co_return {};
}

void QtGattLink::onControllerState(QLowEnergyController::ControllerState controllerState) {
  switch (controllerState) {
    case QLowEnergyController::UnconnectedState:
      state.set(GattConnectionState::disconnected);
      // The connect attempt is also listed in inFlight. It is failed here first with
      // connectFailed, ahead of the sweep that reports disconnected to the other operations.
      if (connecting)
        connecting->fail(GattErrorCode::connectFailed, QStringLiteral("not connected"));
      failInFlight(GattErrorCode::disconnected, QStringLiteral("device disconnected"));
      break;
    case QLowEnergyController::ConnectingState:
      state.set(GattConnectionState::connecting);
      break;
    case QLowEnergyController::ConnectedState:
    case QLowEnergyController::DiscoveringState:
    case QLowEnergyController::DiscoveredState:
      // Discovery states count as connected, since Qt moves through them on an open link. The
      // state is set before the waiter is released, so a caller that goes on to discoverServices()
      // passes its connection check.
      state.set(GattConnectionState::connected);
      if (connecting) connecting->succeed();
      break;
    // Closing changes nothing yet; the later unconnected state ends the operations. Advertising
    // belongs to the peripheral role, which this link does not take.
    case QLowEnergyController::ClosingState:
    case QLowEnergyController::AdvertisingState:
      break;
  }
}

// Only releases waiters and leaves the connection state alone, which onControllerState() handles.
// An adapter error gets its own code and returns early, so the general connectFailed does not
// apply to it.
void QtGattLink::onControllerError(QLowEnergyController::Error error) {
  const QString detail = controller ? controller->errorString() : QString();
  qCDebug(gattLog).noquote() << address() << "error" << error << detail;
  if (error == QLowEnergyController::InvalidBluetoothAdapterError) {
    if (connecting)
      connecting->fail(GattErrorCode::noAdapter, QStringLiteral("no Bluetooth adapter"));
    return;
  }
  // The state test keeps an error that arrives just after the link came up from failing an attempt
  // that has already succeeded.
  if (connecting && state.value() != GattConnectionState::connected) {
    connecting->fail(GattErrorCode::connectFailed, detail);
  }
  if (discovering) discovering->fail(GattErrorCode::discoveryFailed, detail);
}

void QtGattLink::watchService(QLowEnergyService* service) {
  // The change signal names the characteristic but not its service, so the service UUID is
  // captured for each connection. The connection lasts until the service object is destroyed or
  // dropController() cuts it.
  const QString serviceUuid = uuidText(service->serviceUuid());
  QObject::connect(
      service, &QLowEnergyService::characteristicChanged, this,
      [this, serviceUuid](const QLowEnergyCharacteristic& characteristic, const QByteArray& value) {
        notifications.add(GattNotification{.serviceUuid = serviceUuid,
                                           .characteristicUuid = uuidText(characteristic.uuid()),
                                           .value = value});
      });
}

QCoro::Task<GattResult<std::vector<GattService>>> QtGattLink::discoverServices() {
  const QPointer<QtGattLink> self(this);
  if (!controller || state.value() != GattConnectionState::connected) {
    co_return failure(GattErrorCode::notConnected,
                      QStringLiteral("discovery without a connection"));
  }
  // Starts from an empty list, so that findTarget() sees only services created by this run. Any
  // Target taken earlier holds a raw pointer into the old list and must not be used after this.
  services.clear();
  const std::unique_ptr<GattPending> pending = track();
  discovering = pending.get();
  controller->discoverServices();
  const GattResult<QByteArray> found =
      co_await pending->wait(settings.operationTimeout, QStringLiteral("service discovery"));
  if (!self) co_return failure(GattErrorCode::disconnected, QStringLiteral("link closed"));
  if (!found) co_return tl::unexpected(found.error());
  std::vector<GattService> result;
  for (const QBluetoothUuid& uuid : controller->services()) {
    services.emplace_back(controller->createServiceObject(uuid));
    QLowEnergyService* service = services.back().get();
    // Qt returns null when it cannot create the service. The empty entry is removed at once
    // because dropController() and findTarget() dereference each entry without a test.
    if (!service) {
      services.pop_back();
      continue;
    }
    watchService(service);
    const std::unique_ptr<GattPending> details = track();
    GattPending* waiting = details.get();
    // Using the waiter as the context object ties the connection to it: when the waiter dies at
    // the end of this round, the handler goes too and cannot reach a dangling pointer.
    QObject::connect(service, &QLowEnergyService::stateChanged, waiting,
                     [waiting](QLowEnergyService::ServiceState serviceState) {
                       if (serviceState == QLowEnergyService::RemoteServiceDiscovered) {
                         waiting->succeed();
                       }
                     });
    QObject::connect(service, &QLowEnergyService::errorOccurred, waiting,
                     [waiting](QLowEnergyService::ServiceError error) {
                       waiting->fail(GattErrorCode::discoveryFailed,
                                     QStringLiteral("service error %1").arg(int(error)));
                     });
    // A service already in this state would emit no further change, and the wait would run into
    // its time-out.
    if (service->state() == QLowEnergyService::RemoteServiceDiscovered) {
      details->succeed();
    } else {
      service->discoverDetails();
    }
    // Services are read one after another, each with its own full time-out. With five services the
    // call can therefore last up to six operation time-outs, counting the search before the loop.
    const GattResult<QByteArray> detailed =
        co_await details->wait(settings.operationTimeout, QStringLiteral("characteristics"));
    if (!self) co_return failure(GattErrorCode::disconnected, QStringLiteral("link closed"));
    // One failing service ends the whole discovery, and the entries gathered so far are not
    // returned.
    if (!detailed) co_return tl::unexpected(detailed.error());
    GattService entry{.uuid = uuidText(uuid), .characteristics = {}};
    for (const QLowEnergyCharacteristic& characteristic : service->characteristics()) {
      entry.characteristics.push_back(GattCharacteristic{
          .uuid = uuidText(characteristic.uuid()), .properties = propertiesOf(characteristic)});
    }
    result.push_back(std::move(entry));
  }
  co_return result;
}

// The UUIDs must come in the form uuidText() makes, lower case and without braces, or nothing
// matches. If a UUID occurs twice, the first in list order wins. The returned service pointer is
// borrowed from the list and stays valid only until the list is cleared.
GattResult<QtGattLink::Target> QtGattLink::findTarget(const QString& serviceUuid,
                                                      const QString& characteristicUuid) const {
  if (!controller || state.value() != GattConnectionState::connected) {
    return failure(GattErrorCode::notConnected, QStringLiteral("no connection"));
  }
  for (const auto& service : services) {
    if (uuidText(service->serviceUuid()) != serviceUuid) continue;
    for (const QLowEnergyCharacteristic& characteristic : service->characteristics()) {
      if (uuidText(characteristic.uuid()) == characteristicUuid) {
        return Target{.service = service.get(), .characteristic = characteristic};
      }
    }
  }
  return failure(GattErrorCode::notFound,
                 QStringLiteral("no characteristic ") + characteristicUuid);
}

QCoro::Task<GattResult<int>> QtGattLink::requestMtu(int mtu) {
  // Qt 6.4's controller negotiates the MTU itself and has no call to ask for one.
  co_return failure(GattErrorCode::refused,
                    QStringLiteral("the platform cannot request an MTU of %1").arg(mtu));
}

// The UUIDs are taken by value because the coroutine may outlive the caller's arguments. Signals
// are connected before the request is sent, so an early answer is not missed.
QCoro::Task<GattResult<QByteArray>> QtGattLink::read(QString serviceUuid,
                                                     QString characteristicUuid) {
  const GattResult<Target> target = findTarget(serviceUuid, characteristicUuid);
  if (!target) co_return tl::unexpected(target.error());
  const std::unique_ptr<GattPending> pending = track();
  GattPending* waiting = pending.get();
  QObject::connect(target->service, &QLowEnergyService::characteristicRead, waiting,
                   [waiting, characteristicUuid](const QLowEnergyCharacteristic& characteristic,
                                                 const QByteArray& value) {
                     // The signal fires for the whole service, so answers for other
                     // characteristics are skipped.
                     if (uuidText(characteristic.uuid()) == characteristicUuid) {
                       waiting->succeed(value);
                     }
                   });
  // The error signal does not say which characteristic failed, so an error on this service ends
  // the read even if another operation caused it.
  QObject::connect(target->service, &QLowEnergyService::errorOccurred, waiting,
                   [waiting](QLowEnergyService::ServiceError error) {
                     waiting->fail(GattErrorCode::readFailed,
                                   QStringLiteral("read error %1").arg(int(error)));
                   });
  target->service->readCharacteristic(target->characteristic);
  // No check for a destroyed link is needed here, as no member is used after the wait.
  co_return co_await pending->wait(settings.operationTimeout, QStringLiteral("read"));
}

QCoro::Task<GattResult<void>> QtGattLink::write(QString serviceUuid, QString characteristicUuid,
                                                QByteArray value, GattWriteMode mode) {
  const GattResult<Target> target = findTarget(serviceUuid, characteristicUuid);
  if (!target) co_return tl::unexpected(target.error());
  // The peer sends no acknowledgement in this mode, so success means only that the value was
  // handed to Qt. With a response, the call waits for the peer's confirmation instead.
  if (mode == GattWriteMode::withoutResponse) {
    target->service->writeCharacteristic(target->characteristic, value,
                                         QLowEnergyService::WriteWithoutResponse);
    co_return {};
  }
  const std::unique_ptr<GattPending> pending = track();
  GattPending* waiting = pending.get();
  QObject::connect(target->service, &QLowEnergyService::characteristicWritten, waiting,
                   [waiting, characteristicUuid](const QLowEnergyCharacteristic& characteristic,
                                                 const QByteArray&) {
                     if (uuidText(characteristic.uuid()) == characteristicUuid) waiting->succeed();
                   });
  QObject::connect(target->service, &QLowEnergyService::errorOccurred, waiting,
                   [waiting](QLowEnergyService::ServiceError error) {
                     waiting->fail(GattErrorCode::writeFailed,
                                   QStringLiteral("write error %1").arg(int(error)));
                   });
  target->service->writeCharacteristic(target->characteristic, value,
                                       QLowEnergyService::WriteWithResponse);
  const GattResult<QByteArray> written =
      co_await pending->wait(settings.operationTimeout, QStringLiteral("write"));
  co_return withoutValue(written);
}

QCoro::Task<GattResult<void>> QtGattLink::setNotifications(QString serviceUuid,
                                                           QString characteristicUuid,
                                                           bool enabled) {
  const GattResult<Target> target = findTarget(serviceUuid, characteristicUuid);
  if (!target) co_return tl::unexpected(target.error());
  // Notifications are switched by writing this descriptor on the peer. A characteristic without it
  // yields an invalid object and is refused before anything is sent.
  const QLowEnergyDescriptor config = target->characteristic.clientCharacteristicConfiguration();
  if (!config.isValid()) {
    co_return failure(GattErrorCode::refused,
                      QStringLiteral("no notifications on ") + characteristicUuid);
  }
  const std::unique_ptr<GattPending> pending = track();
  GattPending* waiting = pending.get();
  QObject::connect(target->service, &QLowEnergyService::descriptorWritten, waiting,
                   [waiting, config](const QLowEnergyDescriptor& descriptor, const QByteArray&) {
                     // Writes to other descriptors of the service also arrive here, so only the
                     // captured one counts as the answer. The notified values themselves come
                     // through watchService().
                     if (descriptor == config) waiting->succeed();
                   });
  QObject::connect(target->service, &QLowEnergyService::errorOccurred, waiting,
                   [waiting](QLowEnergyService::ServiceError error) {
                     waiting->fail(GattErrorCode::refused,
                                   QStringLiteral("notification switch error %1").arg(int(error)));
                   });
  target->service->writeDescriptor(config, enabled
                                               ? QLowEnergyCharacteristic::CCCDEnableNotification
                                               : QLowEnergyCharacteristic::CCCDDisable);
  const GattResult<QByteArray> switched =
      co_await pending->wait(settings.operationTimeout, QStringLiteral("notification switch"));
  co_return withoutValue(switched);
}

void QtGattLink::disconnectDevice() {
  // Waiters are ended before the controller goes, because dropController() cuts the signals that
  // would otherwise end them. The state is then set by hand for the same reason.
  if (connecting) connecting->fail(GattErrorCode::disconnected, QStringLiteral("disconnected"));
  failInFlight(GattErrorCode::disconnected, QStringLiteral("disconnected"));
  dropController();
  state.set(GattConnectionState::disconnected);
}

}  // namespace veyrun
