#pragma once

#include <vector>

#include <QHostAddress>

namespace veyrun::emulator {

// A listening port whose connections never complete: its accept queue is
// kept full, so the kernel drops every further handshake. For connect
// time-outs without leaving loopback. Linux only.
class StalledListener {
 public:
  StalledListener() = default;
  ~StalledListener();
  StalledListener(const StalledListener&) = delete;
  StalledListener& operator=(const StalledListener&) = delete;

  // IPv4 loopback addresses only; port 0 picks a free one. False when it fails.
  [[nodiscard]] bool listen(const QHostAddress& address, quint16 port);
  [[nodiscard]] quint16 port() const { return boundPort; }
  void close();

 private:
  int listener = -1;
  std::vector<int> fillers;
  quint16 boundPort = 0;
};

}  // namespace veyrun::emulator
