/*
 * Keeps ending a socket's traffic apart from closing its descriptor, and supplies the error text
 * and IPv4 address filling that both connections use.
 */
#include "app/connection/SocketHandle.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <system_error>

namespace streamhop {
namespace {

// How often a blocked reader looks whether its socket was shut.
constexpr int pollTickMs = 100;

}  // namespace

SocketHandle::~SocketHandle() {
  ::close(descriptor);
}

void SocketHandle::shut() {
  // The flag is set before the shutdown, so a waiter woken by it already sees the flag; repeated
  // calls stop here.
  if (shutDown.exchange(true)) return;
  ::shutdown(descriptor, SHUT_RDWR);
}

bool SocketHandle::waitReadable() const {
  pollfd entry{descriptor, POLLIN, 0};
  while (!shutDown.load()) {
    const int ready = ::poll(&entry, 1, pollTickMs);
    if (ready > 0) return !shutDown.load();
    // A poll error counts as readable, so the caller's own receive call meets it and reports it.
    if (ready < 0 && errno != EINTR) return !shutDown.load();
  }
  return false;
}

QString systemError(const QString& what, int error) {
  return what + QStringLiteral(": ") +
         QString::fromStdString(std::system_category().message(error));
}

Result<void> fillAddress(const QString& address, int port, void* sockaddrIn) {
  if (port < 0 || port > 65535) return failure(QStringLiteral("invalid port %1").arg(port));
  sockaddr_in target{};
  target.sin_family = AF_INET;
  target.sin_port = htons(static_cast<uint16_t>(port));
  if (::inet_pton(AF_INET, address.toLatin1().constData(), &target.sin_addr) != 1)
    return failure(QStringLiteral("invalid address %1").arg(address));
  // Written only after both checks pass; the caller's buffer must have room for a sockaddr_in.
  std::memcpy(sockaddrIn, &target, sizeof target);
  return {};
}

}  // namespace streamhop
