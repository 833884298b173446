#pragma once

#include <atomic>
#include <chrono>

#include <QString>

#include "app/model/common/Result.h"

namespace streamhop {

// Owns one POSIX socket. shut() wakes a thread blocked on it (send fails, waitReadable
// returns false); the descriptor is closed only when the last holder lets go, so a pump
// still using a replaced socket never touches a reused descriptor.
class SocketHandle {
 public:
  explicit SocketHandle(int fd) : descriptor(fd) {}
  ~SocketHandle();
  SocketHandle(const SocketHandle&) = delete;
  SocketHandle& operator=(const SocketHandle&) = delete;

  [[nodiscard]] int fd() const { return descriptor; }
  void shut();
  [[nodiscard]] bool isShut() const { return shutDown.load(); }
  // Waits until data (or end of file) can be read; false once the socket is shut.
  [[nodiscard]] bool waitReadable() const;

 private:
  const int descriptor;
  std::atomic<bool> shutDown{false};
};

// "what: the system's text for errno" (thread-safe, no strerror buffer).
[[nodiscard]] QString systemError(const QString& what, int error);

// Binds 127.0.0.1-style dotted addresses only: the relay never resolves names.
[[nodiscard]] Result<void> fillAddress(const QString& address, int port, void* sockaddrIn);

}  // namespace streamhop
