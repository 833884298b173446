#pragma once

#include <chrono>
#include <memory>

#include "ReceiverSimulator.h"
#include "kavo/rtk/core/ReceiverTestWorld.h"
#include "kavo/rtk/core/RtkTestDoubles.h"
#include "kavo/rtk/device/KavoRepository.h"

namespace kavo::test {

// Hands a connection the device owns on to one that the test owns.
class ForwardConnection final : public Connection {
 public:
  explicit ForwardConnection(Connection& to) : to(to) {}
  veyrun::Broadcast<QString>& data() override { return to.data(); }
  veyrun::Broadcast<ConnectState>& connectState() override { return to.connectState(); }
  bool isConnected() const override { return to.isConnected(); }
  QCoro::Task<bool> connect() override { return to.connect(); }
  void write(const QString& text, std::function<void()> onError) override {
    to.write(text, std::move(onError));
  }
  QCoro::Task<> disconnect() override { return to.disconnect(); }

 private:
  Connection& to;
};

// The module's repository on a stepped clock, with the receiver simulator as the current
// receiver once `connectReceiver` ran.
struct SimulatedReceiver {
  explicit SimulatedReceiver(NtripSourceSettings ntrip = {})
      : receivers(KavoRepositoryDeps{
            .timers = clock, .apnDatabase = &database, .measurers = {}, .ntrip = ntrip}) {}

  bool connectReceiver() {
    receivers.setDevice(std::make_unique<KavoDevice>(QStringLiteral("KAVO1000000000001"),
                                                     std::make_unique<ForwardConnection>(simulator),
                                                     receivers.proxyDeps()));
    Started<bool> connecting(receivers.device()->connect());
    return passUntil(
        clock, [&] { return connecting.done(); }, std::chrono::seconds(6));
  }
  // Lets queued replies and decoded records through.
  void settle() { pass(clock, std::chrono::milliseconds(5)); }

  veyrun::test::SteppedClock clock;
  FakeApnDatabase database;
  veyrun::emulator::ReceiverSimulator simulator;
  KavoRepository receivers;
};

}  // namespace kavo::test
