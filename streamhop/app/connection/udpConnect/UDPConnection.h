#pragma once

#include <functional>
#include <memory>
#include <mutex>

#include <QString>

#include "app/connection/Connection.h"
#include "app/connection/SocketHandle.h"

namespace streamhop {

// The local UDP side: one socket bound to the address and port, datagrams from any sender.
class UDPConnection : public Connection {
 public:
  // Told the port at the first bind (the kernel's pick when port is 0).
  using ListeningHandler = std::function<void(quint16 port)>;

  UDPConnection(QString address, int port, ListeningHandler onListening = {});

  [[nodiscard]] Result<void> Close() override;
  // One datagram; a longer one is cut to readLimit bytes.
  [[nodiscard]] Result<QByteArray> Read() override;
  // Closes the socket and binds a new one (to the first bind's port when port is 0).
  [[nodiscard]] Result<void> StartConnect() override;
  // Sends to the address and port given at construction.
  [[nodiscard]] Result<void> Write(const QByteArray& bytes) override;
  // One datagram to address:port.
  [[nodiscard]] Result<void> WriteTo(const QByteArray& bytes, const QString& address,
                                     int port) override;

 private:
  [[nodiscard]] std::shared_ptr<SocketHandle> currentSocket() const;

  const QString address;
  int boundPort;
  ListeningHandler onListening;
  mutable std::mutex socketMutex;
  std::shared_ptr<SocketHandle> socket;
};

}  // namespace streamhop
