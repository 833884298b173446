/*
 * Builds an unconnected Bluetooth LE connection for a found scanner out of a link factory, a timer
 * source and the decoders. The constructor accepts any factory, while instance() supplies real Qt
 * links; warp() joins the parts and keeps no record of what it made.
 */
#include "slam/service/SlamBtManager.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>

#include "slam/src/protocol/gatt/QtGattLink.h"
#include "widgets/dialog/QtTimerSource.h"

namespace veyrun {

SlamBtManager::SlamBtManager(LinkFactory makeLink, TimerSource& timers,
                             const DecodeManager& decoders)
    : makeLink(std::move(makeLink)), timers(timers), decoders(decoders) {}

SlamBtManager& SlamBtManager::instance() {
  // Owned by the application object, so its timers stop before Qt does.
  struct Production : QObject {
    explicit Production(QObject* parent)
        : QObject(parent),
          manager(
              [](const QBluetoothDeviceInfo& device) {
                return std::make_unique<QtGattLink>(device, GattLinkSettings{});
              },
              timers, DecodeManager::instance()) {}
    // Declared before the manager, which holds a reference to it: members are destroyed in reverse
    // order.
    QtTimerSource timers;
    SlamBtManager manager;
  };
  static QPointer<Production> production;
  if (!production) production = new Production(QCoreApplication::instance());
  return production->manager;
}

std::unique_ptr<BluetoothLEConnection> SlamBtManager::warp(
    const QBluetoothDeviceInfo& device) const {
  return std::make_unique<BluetoothLEConnection>(device.name(), makeLink(device), timers, decoders);
}

}  // namespace veyrun
