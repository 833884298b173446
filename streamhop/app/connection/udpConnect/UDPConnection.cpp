/*
 * Exchanges datagrams with a local app over one bound UDP socket. StartConnect replaces the socket
 * and forgets the known sender; Read passes each datagram's source to acceptsSender, which settles
 * on the first one it accepts and compares later ones with it. Calls copy the socket's shared
 * pointer under socketMutex and then work unlocked, so Close can wake a blocked Read. appSender
 * has no lock, so StartConnect and Read must not run at the same time.
 */
#include "app/connection/udpConnect/UDPConnection.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <arpa/inet.h>

#include <cerrno>

#include "app/connection/LocalPeerOwner.h"
#include "tool/logger/Logger.h"

namespace streamhop {
namespace {

QString senderText(const sockaddr_in& sender) {
  char text[INET_ADDRSTRLEN] = {};
  ::inet_ntop(AF_INET, &sender.sin_addr, text, sizeof text);
  return QStringLiteral("%1:%2").arg(QLatin1String(text)).arg(ntohs(sender.sin_port));
}

}  // namespace

UDPConnection::UDPConnection(QString address, int port, ListeningHandler onListening)
    : address(std::move(address)), boundPort(port), onListening(std::move(onListening)) {}

Result<void> UDPConnection::StartConnect() {
  (void)Close();
  // The app may return with another source port, so the next accepted datagram decides anew.
  appSender.reset();
  const QString where = QStringLiteral("listen udp %1:%2").arg(address).arg(boundPort);
  sockaddr_in local{};
  if (auto filled = fillAddress(address, boundPort, &local); !filled)
    return failure(where + QStringLiteral(": ") + filled.error().message);
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return failure(systemError(where, errno));
  // Owning the descriptor before bind means a failed bind closes it on return.
  auto fresh = std::make_shared<SocketHandle>(fd);
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0)
    return failure(systemError(where, errno));
  // With port 0 the kernel might pick 40000; boundPort then becomes 40000, so later calls bind
  // that same port again and skip this block.
  if (boundPort == 0) {
    socklen_t length = sizeof local;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length);
    boundPort = ntohs(local.sin_port);
    if (onListening) onListening(static_cast<quint16>(boundPort));
  }
  std::lock_guard lock(socketMutex);
  // Shut may have come while the new socket was being bound; fresh is then closed on return and
  // never becomes visible to Read.
  if (shut) return failure(where + QStringLiteral(": closed"));
  socket = std::move(fresh);
  return {};
}

void UDPConnection::Shut() {
  {
    std::lock_guard lock(socketMutex);
    shut = true;
  }
  (void)Close();
}

Result<void> UDPConnection::Close() {
  std::shared_ptr<SocketHandle> old;
  {
    std::lock_guard lock(socketMutex);
    old = std::move(socket);
  }
  if (old) old->shut();
  return {};
}

std::shared_ptr<SocketHandle> UDPConnection::currentSocket() const {
  std::lock_guard lock(socketMutex);
  return socket;
}

Result<QByteArray> UDPConnection::Read() {
  const auto current = currentSocket();
  if (!current || !current->waitReadable()) return QByteArray();
  QByteArray buffer(readLimit, Qt::Uninitialized);
  ssize_t count = -1;
  sockaddr_in sender{};
  do {
    // Set again on each pass, because recvfrom takes the buffer's size from it and overwrites it.
    socklen_t length = sizeof sender;
    count = ::recvfrom(current->fd(), buffer.data(), static_cast<size_t>(buffer.size()), 0,
                       reinterpret_cast<sockaddr*>(&sender), &length);
  } while (count < 0 && errno == EINTR);
  // Checked before count, so an error brought on by closing the socket is not reported as a read
  // failure.
  if (current->isShut()) return QByteArray();
  if (count < 0) return failure(systemError(QStringLiteral("read udp"), errno));
  // A refused datagram reads as an empty array, just like a closed socket, so the caller can
  // simply read again.
  if (!acceptsSender(*current, sender)) return QByteArray();
  buffer.truncate(count);
  return buffer;
}

bool UDPConnection::acceptsSender(const SocketHandle& current, const sockaddr_in& sender) {
  const auto same = [&sender](const sockaddr_in& known) {
    return known.sin_addr.s_addr == sender.sin_addr.s_addr && known.sin_port == sender.sin_port;
  };
  // Once the sender is known, this comparison decides alone and the socket owner is not looked up
  // again.
  if (appSender) {
    if (same(*appSender)) return true;
    LogInfo("local datagram dropped, not from the app's port", senderText(sender));
    return false;
  }
  sockaddr_in ours{};
  socklen_t length = sizeof ours;
  ::getsockname(current.fd(), reinterpret_cast<sockaddr*>(&ours), &length);
  if (!LocalPeerOwner::isOwnUser(SocketKind::udp, sender, ours)) {
    LogInfo("local datagram dropped, not of this user", senderText(sender));
    return false;
  }
  // The first sender of this user is the app: its source port is the only one served.
  appSender = sender;
  return true;
}

Result<void> UDPConnection::Write(const QByteArray& bytes) {
  return WriteTo(bytes, address, boundPort);
}

Result<void> UDPConnection::WriteTo(const QByteArray& bytes, const QString& toAddress, int toPort) {
  const auto current = currentSocket();
  // A missing socket is an error here, whereas the TCP side drops the bytes and succeeds.
  if (!current) return failure(QStringLiteral("write udp: socket not open"));
  sockaddr_in target{};
  if (auto filled = fillAddress(toAddress, toPort, &target); !filled)
    return failure(QStringLiteral("write udp: ") + filled.error().message);
  ssize_t sent = -1;
  do {
    sent = ::sendto(current->fd(), bytes.constData(), static_cast<size_t>(bytes.size()),
                    MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&target), sizeof target);
  } while (sent < 0 && errno == EINTR);
  // A datagram is sent whole or not at all, so there is no remainder to loop over.
  if (sent < 0) return failure(systemError(QStringLiteral("write udp"), errno));
  return {};
}

}  // namespace streamhop
