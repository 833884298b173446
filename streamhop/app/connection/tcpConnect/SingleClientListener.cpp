/*
 * Accepts TCP connections on a background thread and passes them on through a one-client slot,
 * pending. acceptAll fills the slot when nobody is served or waiting, nextClient empties it and
 * sets serving, and release clears serving so that the slot can be filled again. The mutex guards
 * these two and closed, while arrived wakes nextClient for a new client as well as for the close.
 */
#include "app/connection/tcpConnect/SingleClientListener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "app/connection/LocalPeerOwner.h"
#include "tool/logger/Logger.h"

namespace streamhop {
namespace {

// Connections are taken off the queue at once; this only covers a burst.
constexpr int backlog = 8;
// Pause after an accept failure that is not the peer's (no descriptors left, say).
constexpr auto acceptFailurePause = std::chrono::milliseconds(100);

QString peerText(const sockaddr_in& peer) {
  char text[INET_ADDRSTRLEN] = {};
  ::inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text);
  return QStringLiteral("%1:%2").arg(QLatin1String(text)).arg(ntohs(peer.sin_port));
}

}  // namespace

Result<std::unique_ptr<SingleClientListener>> SingleClientListener::listen(const QString& address,
                                                                           int port) {
  const QString where = QStringLiteral("listen tcp %1:%2").arg(address).arg(port);
  sockaddr_in local{};
  if (auto filled = fillAddress(address, port, &local); !filled)
    return failure(where + QStringLiteral(": ") + filled.error().message);
  // Non-blocking: a connection that vanishes between poll and accept must not stall us.
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return failure(systemError(where, errno));
  // The handle owns the descriptor from here, so the failure returns below close it.
  auto socket = std::make_unique<SocketHandle>(fd);
  const int yes = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0 ||
      ::listen(fd, backlog) != 0)
    return failure(systemError(where, errno));
  // With port 0, local still holds 0 after bind; this reads back the port the kernel picked.
  socklen_t length = sizeof local;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length);
  std::unique_ptr<SingleClientListener> listener(
      new SingleClientListener(std::move(socket), ntohs(local.sin_port)));
  // The thread keeps a raw pointer, which stays valid when the unique_ptr is moved because the
  // object itself stays where it is on the heap.
  listener->acceptor =
      std::jthread([self = listener.get()](const std::stop_token& stop) { self->acceptAll(stop); });
  return listener;
}

SingleClientListener::SingleClientListener(std::unique_ptr<SocketHandle> socket, quint16 port)
    : socket(std::move(socket)), listeningPort(port) {}

SingleClientListener::~SingleClientListener() {
  // Must come first: the jthread member joins when it is destroyed, and acceptAll ends only once
  // told to.
  close();
}

void SingleClientListener::close() {
  {
    std::lock_guard lock(mutex);
    // Set under the mutex, so a nextClient between its check and its sleep cannot miss the
    // notification.
    closed = true;
  }
  arrived.notify_all();
  acceptor.request_stop();
  socket->shut();  // wakes the acceptor's poll
}

void SingleClientListener::acceptAll(const std::stop_token& stop) {
  while (!stop.stop_requested() && socket->waitReadable()) {
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    const int fd =
        ::accept4(socket->fd(), reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == EAGAIN || errno == ECONNABORTED) continue;
      LogError("accept tcp error", systemError(QStringLiteral("accept tcp"), errno));
      // The connection may still be queued, which keeps the socket readable; without the pause
      // this loop would spin and flood the log.
      std::this_thread::sleep_for(acceptFailurePause);
      continue;
    }
    AcceptedClient client{std::make_shared<SocketHandle>(fd), peerText(peer)};
    sockaddr_in ours{};
    socklen_t oursLength = sizeof ours;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&ours), &oursLength);
    if (!LocalPeerOwner::isOwnUser(SocketKind::tcp, peer, ours)) {
      // Closed without a byte: the stream and the scanner are this user's only.
      LogInfo("local client refused, not of this user", client.peer);
      continue;
    }
    std::unique_lock lock(mutex);
    // Both are checked: if client A waits in pending and B arrives before nextClient has run,
    // serving is still false, yet B is refused.
    if (!serving && !pending) {
      pending = std::move(client);
      lock.unlock();
      arrived.notify_all();
      continue;
    }
    lock.unlock();
    // Closed without a byte: one client at a time, and none kept waiting for later.
    LogInfo("local client refused, one is served", client.peer);
  }
}

Result<AcceptedClient> SingleClientListener::nextClient() {
  std::unique_lock lock(mutex);
  arrived.wait(lock, [this] { return pending.has_value() || closed; });
  // Checked before pending is used, so a client that arrived just before the close is not handed
  // out.
  if (closed) return failure(QStringLiteral("accept tcp: listener closed"));
  serving = true;
  AcceptedClient client = std::move(*pending);
  // A moved-from optional still has a value; without the reset the slot would look taken and the
  // next wait would return at once.
  pending.reset();
  return client;
}

void SingleClientListener::release() {
  std::lock_guard lock(mutex);
  serving = false;
}

}  // namespace streamhop
