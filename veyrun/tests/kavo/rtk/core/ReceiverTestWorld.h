#pragma once

#include <chrono>
#include <memory>
#include <optional>

#include <QStringList>

#include "kavo/rtk/core/RtkFraming.h"
#include "kavo/rtk/core/connection/Connection.h"
#include "slam/service/ble/SteppedClock.h"

namespace kavo::test {

// Forwards to a real connection and records every text written to it.
class TapConnection final : public Connection {
 public:
  explicit TapConnection(Connection& inner) : inner(inner) {}
  veyrun::Broadcast<QString>& data() override { return inner.data(); }
  veyrun::Broadcast<ConnectState>& connectState() override { return inner.connectState(); }
  bool isConnected() const override { return inner.isConnected(); }
  QCoro::Task<bool> connect() override { return inner.connect(); }
  void write(const QString& text, std::function<void()> onError) override {
    written.append(text);
    inner.write(text, std::move(onError));
  }
  QCoro::Task<> disconnect() override { return inner.disconnect(); }

  // The command names written, in order.
  [[nodiscard]] QStringList names() const {
    QStringList out;
    for (const QString& text : written) {
      const auto command = decodeToCommand(text);
      out.append(command ? command->name : text);
    }
    return out;
  }

  QStringList written;

 private:
  Connection& inner;
};

// Moves the stepped clock on by `span`, turning the event loop at every millisecond.
inline void pass(veyrun::test::SteppedClock& clock, std::chrono::milliseconds span) {
  veyrun::test::detail::drive(
      clock, [] { return false; }, span);
}

// Turns the clock until `done` holds, at most `limit`; gives done().
template <class Done>
bool passUntil(veyrun::test::SteppedClock& clock, Done done,
               std::chrono::milliseconds limit = std::chrono::milliseconds(30000)) {
  veyrun::test::detail::drive(clock, done, limit);
  return done();
}

// Starts a task and keeps its result once it ends.
template <class T>
struct Started {
  std::shared_ptr<std::optional<T>> out = std::make_shared<std::optional<T>>();
  QCoro::Task<> running;
  explicit Started(QCoro::Task<T> task)
      : running(veyrun::test::detail::collectInto(std::move(task), out)) {}
  [[nodiscard]] bool done() const { return out->has_value(); }
  [[nodiscard]] const T& value() const { return **out; }
};

}  // namespace kavo::test
