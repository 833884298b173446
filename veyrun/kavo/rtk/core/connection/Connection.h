#pragma once

#include <functional>

#include <qcorotask.h>
#include <QString>

#include "utils/Observable.h"

namespace kavo {

enum class ConnectState { disconnected, connecting, connected };

// A text pipe to a receiver with a connection state (the BLE link or the simulator).
class Connection {
 public:
  virtual ~Connection() = default;

  // Received text chunks, without the receiver's line endings.
  [[nodiscard]] virtual veyrun::Broadcast<QString>& data() = 0;
  [[nodiscard]] virtual veyrun::Broadcast<ConnectState>& connectState() = 0;
  [[nodiscard]] virtual bool isConnected() const = 0;
  // True once connected.
  virtual QCoro::Task<bool> connect() = 0;
  // Sends the text; onError runs (maybe before write returns) when it cannot be sent.
  virtual void write(const QString& text, std::function<void()> onError) = 0;
  virtual QCoro::Task<> disconnect() = 0;
};

}  // namespace kavo
