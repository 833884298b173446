#pragma once

#include <chrono>
#include <optional>

#include <QByteArray>

namespace streamhop::test {

// A blocking IPv4 socket on 127.0.0.1 playing the app's side in tests; every wait is
// bounded by a receive time-out.
class LoopbackSocket {
 public:
  // A TCP client connected to port, or a UDP socket bound to port (0: the kernel picks).
  [[nodiscard]] static std::optional<LoopbackSocket> connectTcp(quint16 port);
  [[nodiscard]] static std::optional<LoopbackSocket> bindUdp(quint16 port = 0);
  // A TCP listener on a kernel-picked port that holds the port busy.
  [[nodiscard]] static std::optional<LoopbackSocket> listenTcp();

  LoopbackSocket(LoopbackSocket&& other) noexcept;
  LoopbackSocket& operator=(LoopbackSocket&& other) noexcept;
  ~LoopbackSocket();

  [[nodiscard]] quint16 localPort() const;
  [[nodiscard]] bool sendAll(const QByteArray& bytes);
  [[nodiscard]] bool sendTo(const QByteArray& datagram, quint16 port);
  // Reads until count bytes came or limit passed; what arrived.
  [[nodiscard]] QByteArray readExactly(qsizetype count, std::chrono::milliseconds limit);
  // Whatever arrives within limit (empty when nothing does).
  [[nodiscard]] QByteArray readSome(std::chrono::milliseconds limit);
  // Everything until the peer closes; nothing when it is still open after limit.
  [[nodiscard]] std::optional<QByteArray> readUntilClosed(std::chrono::milliseconds limit);
  // Shrinks the receive buffer (before connecting), so that a client that stops reading
  // soon holds the sender back.
  [[nodiscard]] static std::optional<LoopbackSocket> connectTcpWithSmallBuffer(quint16 port);
  void close();

 private:
  explicit LoopbackSocket(int fd) : fd(fd) {}
  int fd = -1;
};

}  // namespace streamhop::test
