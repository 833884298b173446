#include "app/connection/tcpConnect/TCPConnection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>

namespace streamhop {
namespace {

constexpr int backlog = 8;

QString peerText(const sockaddr_in& peer) {
  char text[INET_ADDRSTRLEN] = {};
  ::inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text);
  return QStringLiteral("%1:%2").arg(QLatin1String(text)).arg(ntohs(peer.sin_port));
}

}  // namespace

TCPConnection::TCPConnection(QString address, int port, Console& console,
                             ListeningHandler onListening)
    : address(std::move(address)),
      port(port),
      console(console),
      onListening(std::move(onListening)) {}

Result<void> TCPConnection::listen() {
  const QString where = QStringLiteral("listen tcp %1:%2").arg(address).arg(port);
  sockaddr_in local{};
  if (auto filled = fillAddress(address, port, &local); !filled)
    return failure(where + QStringLiteral(": ") + filled.error().message);
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return failure(systemError(where, errno));
  auto socket = std::make_unique<SocketHandle>(fd);
  const int yes = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0 ||
      ::listen(fd, backlog) != 0)
    return failure(systemError(where, errno));
  socklen_t length = sizeof local;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length);
  listener = std::move(socket);
  if (onListening) onListening(ntohs(local.sin_port));
  return {};
}

Result<void> TCPConnection::StartConnect() {
  if (auto closed = Close(); !closed) console.print({closed.error().message});
  if (!listener) {
    if (auto listening = listen(); !listening) return listening;
  }
  console.print({QStringLiteral("等待客户端连接...")});
  sockaddr_in peer{};
  int fd = -1;
  do {
    socklen_t length = sizeof peer;
    fd = ::accept4(listener->fd(), reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
  } while (fd < 0 && (errno == EINTR || errno == ECONNABORTED));
  if (fd < 0) return failure(systemError(QStringLiteral("accept tcp"), errno));
  console.print({QStringLiteral("客户端已连接"), peerText(peer)});
  std::lock_guard lock(clientMutex);
  client = std::make_shared<SocketHandle>(fd);
  return {};
}

Result<void> TCPConnection::Close() {
  std::shared_ptr<SocketHandle> old;
  {
    std::lock_guard lock(clientMutex);
    old = std::move(client);
  }
  if (old) old->shut();
  return {};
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
      if (!isCurrent(socket)) return {};
      return failure(systemError(QStringLiteral("write tcp"), errno));
    }
    data += sent;
    left -= sent;
  }
  return {};
}

}  // namespace streamhop
