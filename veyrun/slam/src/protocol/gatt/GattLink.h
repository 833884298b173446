#pragma once

#include <functional>
#include <vector>

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include "slam/src/protocol/gatt/GattError.h"
#include "slam/src/protocol/gatt/GattService.h"
#include "utils/Observable.h"

namespace veyrun {

enum class GattConnectionState { disconnected, connecting, connected };

enum class GattWriteMode { withResponse, withoutResponse };

// A value the peer pushed on a characteristic whose notifications are on.
struct GattNotification {
  QString serviceUuid;
  QString characteristicUuid;
  QByteArray value;
};

// The central's side of a Bluetooth LE link to one peripheral. A link connects once: it never
// reconnects by itself, and after a disconnect its owner makes a new one. Services and
// characteristics are named by their lower-case 128-bit UUID texts. Every operation completes
// with an error value rather than throwing. State and MTU listeners run synchronously,
// notification listeners on a later turn of the event loop. UI thread only.
class GattLink {
 public:
  virtual ~GattLink() = default;

  // Connects to the device. Completes once connected, or with timedOut after the link's
  // connect time-out, noAdapter, connectFailed or disconnected (disconnectDevice() was called).
  [[nodiscard]] virtual QCoro::Task<GattResult<void>> connectDevice() = 0;
  [[nodiscard]] virtual GattConnectionState connectionState() const = 0;
  // Every later change of the connection state.
  [[nodiscard]] virtual Subscription listenConnectionState(
      std::function<void(GattConnectionState)> listener) = 0;

  // The MTU in use (bytes), and every later report of a new one.
  [[nodiscard]] virtual int mtu() const = 0;
  [[nodiscard]] virtual Subscription listenMtu(std::function<void(int)> listener) = 0;
  // Asks for a larger MTU; completes with the MTU granted, or refused where the platform
  // cannot change it (the negotiated MTU then stands).
  [[nodiscard]] virtual QCoro::Task<GattResult<int>> requestMtu(int mtu) = 0;

  // Discovers every service with its characteristics, in the peer's order.
  [[nodiscard]] virtual QCoro::Task<GattResult<std::vector<GattService>>> discoverServices() = 0;
  // Reads a characteristic of a discovered service; an empty value is a valid answer.
  [[nodiscard]] virtual QCoro::Task<GattResult<QByteArray>> read(QString serviceUuid,
                                                                 QString characteristicUuid) = 0;
  // Writes a characteristic. With response, completes once the peer acknowledged; without,
  // once the platform took the bytes.
  [[nodiscard]] virtual QCoro::Task<GattResult<void>> write(QString serviceUuid,
                                                            QString characteristicUuid,
                                                            QByteArray value,
                                                            GattWriteMode mode) = 0;
  // Switches the peer's notifications of a characteristic on or off; values then arrive
  // through listenNotifications().
  [[nodiscard]] virtual QCoro::Task<GattResult<void>> setNotifications(QString serviceUuid,
                                                                       QString characteristicUuid,
                                                                       bool enabled) = 0;
  [[nodiscard]] virtual Subscription listenNotifications(
      std::function<void(const GattNotification&)> listener) = 0;

  // Drops the connection or the attempt at once; operations in flight end with disconnected.
  virtual void disconnectDevice() = 0;
};

}  // namespace veyrun
