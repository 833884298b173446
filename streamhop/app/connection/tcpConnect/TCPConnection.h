#pragma once

#include <functional>
#include <memory>
#include <mutex>

#include <QString>

#include "app/connection/Connection.h"
#include "app/connection/SocketHandle.h"
#include "app/connection/tcpConnect/SingleClientListener.h"
#include "tool/logger/Console.h"

namespace streamhop {

// The local TCP side: a listener kept for the program's life and at most one client.
// While a client is connected, and until the side is ready for the next, every other
// connection is accepted and closed at once.
class TCPConnection : public Connection {
 public:
  // Told the port once the listener listens (the kernel's pick when port is 0).
  using ListeningHandler = std::function<void(quint16 port)>;

  TCPConnection(QString address, int port, Console& console, ListeningHandler onListening = {});

  [[nodiscard]] Result<void> Close() override;
  void Shut() override;
  [[nodiscard]] Result<QByteArray> Read() override;
  // Closes the current client, listens if not yet listening, then waits for one client.
  [[nodiscard]] Result<void> StartConnect() override;
  [[nodiscard]] Result<void> Write(const QByteArray& bytes) override;
  // Writes all bytes to the client; the address and port are ignored. Without a client
  // the bytes are dropped.
  [[nodiscard]] Result<void> WriteTo(const QByteArray& bytes, const QString& address,
                                     int port) override;

 private:
  [[nodiscard]] std::shared_ptr<SocketHandle> currentClient() const;
  [[nodiscard]] bool isCurrent(const std::shared_ptr<SocketHandle>& socket) const;

  const QString address;
  const int port;
  Console& console;
  ListeningHandler onListening;
  mutable std::mutex clientMutex;
  std::unique_ptr<SingleClientListener> listener;  // made by StartConnect, kept; under clientMutex
  std::shared_ptr<SocketHandle> client;
  bool shut = false;
};

}  // namespace streamhop
