/*
 * Carries a byte stream to one TCP client at a time, over a listener made by the first successful
 * StartConnect and reused by later ones. StartConnect drops the old client, waits for a new one
 * and installs it. Read and WriteTo copy the shared pointer under clientMutex and do their socket
 * calls unlocked, so Close and Shut can take the client away while they are blocked.
 */
#include "app/connection/tcpConnect/TCPConnection.h"

#include <sys/socket.h>

#include <cerrno>

namespace streamhop {

TCPConnection::TCPConnection(QString address, int port, Console& console,
                             ListeningHandler onListening)
    : address(std::move(address)),
      port(port),
      console(console),
      onListening(std::move(onListening)) {}

Result<void> TCPConnection::StartConnect() {
  // Also frees the listener's serving slot; while that is held, the acceptor refuses everyone and
  // nextClient below would not return.
  if (auto closed = Close(); !closed) console.print({closed.error().message});
  SingleClientListener* waitingOn = nullptr;
  {
    std::lock_guard lock(clientMutex);
    if (shut) return failure(QStringLiteral("accept tcp: listener closed"));
    if (!listener) {
      auto listening = SingleClientListener::listen(address, port);
      if (!listening) return tl::unexpected(listening.error());
      listener = std::move(*listening);
      if (onListening) onListening(listener->port());
    }
    // Kept until this side ends, so it outlives the wait below.
    waitingOn = listener.get();
  }
  console.print({QStringLiteral("等待客户端连接...")});
  // Called without clientMutex, so that Shut can take the lock and close the listener, which ends
  // this wait.
  auto accepted = waitingOn->nextClient();
  if (!accepted) return tl::unexpected(accepted.error());
  console.print({QStringLiteral("客户端已连接"), accepted->peer});
  std::lock_guard lock(clientMutex);
  // Shut may have run after nextClient returned; its Close found no client yet, so this one is
  // shut here.
  if (shut) {
    accepted->socket->shut();
    return failure(QStringLiteral("accept tcp: listener closed"));
  }
  client = std::move(accepted->socket);
  return {};
}

Result<void> TCPConnection::Close() {
  std::shared_ptr<SocketHandle> old;
  SingleClientListener* serving = nullptr;
  {
    std::lock_guard lock(clientMutex);
    // Moving the pointer out under the lock means that of two overlapping calls only one gets the
    // client and releases the slot.
    old = std::move(client);
    serving = listener.get();
  }
  if (old) old->shut();
  // Until now every other connection was turned away; the next one may be served.
  if (old && serving) serving->release();
  return {};
}

void TCPConnection::Shut() {
  SingleClientListener* closing = nullptr;
  {
    std::lock_guard lock(clientMutex);
    // Set before Close, so a StartConnect that is still under way cannot install a client
    // afterwards.
    shut = true;
    closing = listener.get();
  }
  (void)Close();
  if (closing) closing->close();
}

std::shared_ptr<SocketHandle> TCPConnection::currentClient() const {
  std::lock_guard lock(clientMutex);
  return client;
}

bool TCPConnection::isCurrent(const std::shared_ptr<SocketHandle>& socket) const {
  std::lock_guard lock(clientMutex);
  return client == socket;
}

Result<QByteArray> TCPConnection::Read() {
  const auto socket = currentClient();
  if (!socket || !socket->waitReadable()) return QByteArray();
  QByteArray buffer(readLimit, Qt::Uninitialized);
  ssize_t count = -1;
  do {
    count = ::recv(socket->fd(), buffer.data(), static_cast<size_t>(buffer.size()), 0);
  } while (count < 0 && errno == EINTR);
  // A socket replaced meanwhile is not this connection's failure.
  if (!isCurrent(socket)) return QByteArray();
  if (count < 0) return failure(systemError(QStringLiteral("read tcp"), errno));
  // End of stream is a failure, which sets it apart from the empty array that means nothing to
  // deliver.
  if (count == 0) return failure(QStringLiteral("EOF"));
  buffer.truncate(count);
  return buffer;
}

Result<void> TCPConnection::Write(const QByteArray& bytes) {
  return WriteTo(bytes, address, port);
}

Result<void> TCPConnection::WriteTo(const QByteArray& bytes, const QString&, int) {
  const auto socket = currentClient();
  if (!socket) return {};
  const char* data = bytes.constData();
  qsizetype left = bytes.size();
  while (left > 0) {
    const ssize_t sent = ::send(socket->fd(), data, static_cast<size_t>(left), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent < 0) {
      // The client was replaced during the write: the remaining bytes are dropped and the call
      // still succeeds.
      if (!isCurrent(socket)) return {};
      return failure(systemError(QStringLiteral("write tcp"), errno));
    }
    // send may take only part: of 1000 bytes with 600 sent, data moves on by 600 and left is 400
    // for the next round.
    data += sent;
    left -= sent;
  }
  return {};
}

}  // namespace streamhop
