#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>

#include <QString>

#include "app/connection/SocketHandle.h"
#include "app/model/common/Result.h"

namespace streamhop {

// One client taken from a SingleClientListener, with its address for the log.
struct AcceptedClient {
  std::shared_ptr<SocketHandle> socket;
  QString peer;  // "address:port"
};

// A TCP listener that serves one client at a time, and only a client of this process's user
// (the owner of the client's socket as the kernel lists it). Its acceptor thread takes every
// connection at once: the first of this user while no client is served is kept for
// nextClient, every other is closed straight away, so a second client never receives the
// stream, neither while the first is served nor after it has gone (no backlog holds it for
// later).
class SingleClientListener {
 public:
  // Listens on address:port (port 0: the kernel picks).
  [[nodiscard]] static Result<std::unique_ptr<SingleClientListener>> listen(const QString& address,
                                                                            int port);
  ~SingleClientListener();
  SingleClientListener(const SingleClientListener&) = delete;
  SingleClientListener& operator=(const SingleClientListener&) = delete;

  [[nodiscard]] quint16 port() const { return listeningPort; }
  // Waits for the next connection and serves it: until release(), others are refused.
  [[nodiscard]] Result<AcceptedClient> nextClient();
  // The client served is gone; the next connection may be taken.
  void release();
  // Stops taking connections; a nextClient waiting, and every later one, fails.
  void close();

 private:
  SingleClientListener(std::unique_ptr<SocketHandle> socket, quint16 port);
  void acceptAll(const std::stop_token& stop);

  const std::unique_ptr<SocketHandle> socket;
  const quint16 listeningPort;
  std::mutex mutex;
  std::condition_variable arrived;
  bool serving = false;
  bool closed = false;
  std::optional<AcceptedClient> pending;
  std::jthread acceptor;  // last: it uses everything above
};

}  // namespace streamhop
