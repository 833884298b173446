/*
 * Wraps one descriptor per object for TCP or UDP on 127.0.0.1. The static functions return an
 * object only once connect, bind or listen has succeeded; from then on it owns the descriptor
 * until close(), a move or destruction. The reads poll before each recv, so their time limits come
 * from poll, while sendAll() has no limit and can block while the peer does not read.
 */
#include "support/LoopbackSocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <utility>

namespace streamhop::test {
namespace {

sockaddr_in loopback(quint16 port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

}  // namespace

std::optional<LoopbackSocket> LoopbackSocket::connectTcp(quint16 port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const sockaddr_in address = loopback(port);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return std::nullopt;
  }
  return LoopbackSocket(fd);
}

std::optional<LoopbackSocket> LoopbackSocket::connectTcpWithSmallBuffer(quint16 port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // The size is set before connect because TCP settles window scaling in the handshake. Linux
  // doubles the value to cover its own bookkeeping, so 4096 becomes 8192.
  const int size = 4096;
  ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
  const sockaddr_in address = loopback(port);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return std::nullopt;
  }
  return LoopbackSocket(fd);
}

std::optional<LoopbackSocket> LoopbackSocket::bindUdp(quint16 port) {
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  const sockaddr_in address = loopback(port);
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return std::nullopt;
  }
  return LoopbackSocket(fd);
}

std::optional<LoopbackSocket> LoopbackSocket::listenTcp() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // Port 0 lets the kernel choose; localPort() tells which port it took.
  const sockaddr_in address = loopback(0);
  // The kernel completes handshakes for a listening socket by itself, so a client can connect
  // although accept is not called here.
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd, 1) != 0) {
    ::close(fd);
    return std::nullopt;
  }
  return LoopbackSocket(fd);
}

LoopbackSocket::LoopbackSocket(LoopbackSocket&& other) noexcept : fd(std::exchange(other.fd, -1)) {}

LoopbackSocket& LoopbackSocket::operator=(LoopbackSocket&& other) noexcept {
  if (this != &other) {
    close();
    fd = std::exchange(other.fd, -1);
  }
  return *this;
}

LoopbackSocket::~LoopbackSocket() {
  close();
}

void LoopbackSocket::close() {
  // fd becomes -1 before the call, so a second close(), or the destructor after one, does nothing
  // and cannot hit a descriptor number that has been reused since.
  if (fd >= 0) ::close(std::exchange(fd, -1));
}

quint16 LoopbackSocket::localPort() const {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  return ntohs(address.sin_port);
}

bool LoopbackSocket::sendAll(const QByteArray& bytes) {
  qsizetype done = 0;
  while (done < bytes.size()) {
    const ssize_t sent = ::send(fd, bytes.constData() + done,
                                static_cast<size_t>(bytes.size() - done), MSG_NOSIGNAL);
    if (sent <= 0) return false;
    done += sent;
  }
  return true;
}

bool LoopbackSocket::sendTo(const QByteArray& datagram, quint16 port) {
  const sockaddr_in address = loopback(port);
  // A datagram goes out whole or not at all, so this needs no loop like the one in sendAll().
  return ::sendto(fd, datagram.constData(), static_cast<size_t>(datagram.size()), 0,
                  reinterpret_cast<const sockaddr*>(&address), sizeof address) == datagram.size();
}

QByteArray LoopbackSocket::readExactly(qsizetype count, std::chrono::milliseconds limit) {
  QByteArray data;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (data.size() < count) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd entry{fd, POLLIN, 0};
    if (::poll(&entry, 1, static_cast<int>(left.count())) <= 0) break;
    char buffer[65536];
    // Takes whatever is waiting, up to the buffer size, so the result can be longer than count:
    // with count 10 and 30 bytes waiting, all 30 come back.
    const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
    if (got <= 0) break;
    data.append(buffer, static_cast<qsizetype>(got));
  }
  return data;
}

QByteArray LoopbackSocket::readSome(std::chrono::milliseconds limit) {
  pollfd entry{fd, POLLIN, 0};
  // One poll and one recv: on UDP that is a single datagram, and an empty one looks the same as a
  // time-out.
  if (::poll(&entry, 1, static_cast<int>(limit.count())) <= 0) return {};
  char buffer[65536];
  const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
  return got > 0 ? QByteArray(buffer, static_cast<qsizetype>(got)) : QByteArray();
}

std::optional<QByteArray> LoopbackSocket::readUntilClosed(std::chrono::milliseconds limit) {
  QByteArray data;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // A time-out drops the bytes read so far. An empty array therefore means closed without data,
    // and nothing means no close was seen in time.
    if (left.count() <= 0) return std::nullopt;
    pollfd entry{fd, POLLIN, 0};
    if (::poll(&entry, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
    char buffer[65536];
    const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
    if (got <= 0) return data;  // end of file, or reset by the peer
    data.append(buffer, static_cast<qsizetype>(got));
  }
}

}  // namespace streamhop::test
