#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include <netinet/in.h>

#include <QString>

#include "app/connection/Connection.h"
#include "app/connection/SocketHandle.h"

namespace streamhop {

// The local UDP side: one socket bound to the address and port. Datagrams are taken from the
// app only: the first sender on loopback whose socket is this process's user's, and from then
// on only from that sender's address and port (until the next StartConnect); others are
// dropped with a log line.
class UDPConnection : public Connection {
 public:
  // Told the port at the first bind (the kernel's pick when port is 0).
  using ListeningHandler = std::function<void(quint16 port)>;

  UDPConnection(QString address, int port, ListeningHandler onListening = {});

  [[nodiscard]] Result<void> Close() override;
  void Shut() override;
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
  // Called by the one reading thread.
  [[nodiscard]] bool acceptsSender(const SocketHandle& current, const sockaddr_in& sender);

  const QString address;
  int boundPort;
  ListeningHandler onListening;
  mutable std::mutex socketMutex;
  std::shared_ptr<SocketHandle> socket;
  bool shut = false;  // under socketMutex
  // The app's source, known from its first datagram; only the reader touches it.
  std::optional<sockaddr_in> appSender;
};

}  // namespace streamhop
