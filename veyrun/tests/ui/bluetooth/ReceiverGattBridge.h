/*
 * Joins a scripted GATT peer to the receiver simulator behind the GattLink interface. Connection
 * state, discovery, MTU and notifications are left to the peer, while a write goes to both sides
 * and the simulator's text returns as a notification of the peer.
 */
#pragma once

#include <memory>

#include "ReceiverPeripheral.h"
#include "ReceiverSimulator.h"
#include "slam/service/ble/FakeGattPeer.h"
#include "slam/service/ble/SteppedClock.h"

namespace veyrun::test {

using emulator::ReceiverSimulator;

// The fake KAVO100 on the air: the scripted GATT peer with the receiver's services, whose
// writes reach the receiver simulator and whose notifications are the simulator's replies.
class ReceiverGattBridge final : public GattLink {
 public:
  ReceiverGattBridge(std::shared_ptr<PeerScript> script, SteppedClock& clock,
                     ReceiverSimulator& receiver)
      : peer(std::move(script), clock), receiver(receiver) {
    // The callback uses the peer through this, so the subscription must not outlive the bridge.
    replies = receiver.data().listen([this](const QString& text) {
      peer.notify(emulator::receiverServiceUuid, emulator::receiverNotifyUuid, text.toUtf8());
    });
  }

  QCoro::Task<GattResult<void>> connectDevice() override { return peer.connectDevice(); }
  GattConnectionState connectionState() const override { return peer.connectionState(); }
  Subscription listenConnectionState(std::function<void(GattConnectionState)> l) override {
    return peer.listenConnectionState(std::move(l));
  }
  int mtu() const override { return peer.mtu(); }
  Subscription listenMtu(std::function<void(int)> l) override {
    return peer.listenMtu(std::move(l));
  }
  QCoro::Task<GattResult<int>> requestMtu(int mtu) override { return peer.requestMtu(mtu); }
  QCoro::Task<GattResult<std::vector<GattService>>> discoverServices() override {
    return peer.discoverServices();
  }
  QCoro::Task<GattResult<QByteArray>> read(QString s, QString c) override {
    return peer.read(std::move(s), std::move(c));
  }
  QCoro::Task<GattResult<void>> write(QString s, QString c, QByteArray value,
                                      GattWriteMode mode) override {
    // The simulator is served first because the value is moved into the peer on the next line. It
    // receives the text whatever service, characteristic or result the peer's write has.
    receiver.write(QString::fromUtf8(value), {});
    return peer.write(std::move(s), std::move(c), std::move(value), mode);
  }
  QCoro::Task<GattResult<void>> setNotifications(QString s, QString c, bool on) override {
    return peer.setNotifications(std::move(s), std::move(c), on);
  }
  Subscription listenNotifications(std::function<void(const GattNotification&)> l) override {
    return peer.listenNotifications(std::move(l));
  }
  void disconnectDevice() override { peer.disconnectDevice(); }

  // Public so that tests can send raw notifications and read the connection state without passing
  // through the simulator.
  FakeGattPeer peer;

 private:
  ReceiverSimulator& receiver;
  // Declared after the peer and so destroyed before it, which ends the callback while the peer
  // still exists.
  Subscription replies;
};

}  // namespace veyrun::test
