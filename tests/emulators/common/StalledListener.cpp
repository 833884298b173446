/*
 * Opens a TCP listener and fills its accept queue with connections of its own, so that later
 * attempts hang instead of completing. The listener and the fillers must stay open for that to
 * last; close releases both, and the destructor calls it.
 */
#include "StalledListener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QThread>

namespace veyrun::emulator {

StalledListener::~StalledListener() {
  close();
}

bool StalledListener::listen(const QHostAddress& address, quint16 port) {
  if (address.protocol() != QAbstractSocket::IPv4Protocol) return false;
  listener = ::socket(AF_INET, SOCK_STREAM, 0);
  if (listener < 0) return false;
  sockaddr_in where{};
  where.sin_family = AF_INET;
  where.sin_port = htons(port);
  where.sin_addr.s_addr = htonl(address.toIPv4Address());
  socklen_t length = sizeof(where);
  // getsockname overwrites where with the bound address, so a requested port 0 becomes the port
  // the kernel picked, and the fillers connect to that.
  if (::bind(listener, reinterpret_cast<sockaddr*>(&where), length) != 0 ||
      ::listen(listener, 0) != 0 ||
      ::getsockname(listener, reinterpret_cast<sockaddr*>(&where), &length) != 0) {
    close();
    return false;
  }
  boundPort = ntohs(where.sin_port);
  // Fill the queue (a backlog of 0 still admits one) with connections nobody accepts.
  for (int i = 0; i < 2; ++i) {
    // Non-blocking, because a connect that finds the queue full would otherwise hold up listen
    // itself.
    const int filler = ::socket(AF_INET, SOCK_STREAM, 0);
    ::fcntl(filler, F_SETFL, O_NONBLOCK);
    (void)::connect(filler, reinterpret_cast<sockaddr*>(&where), sizeof(where));
    fillers.push_back(filler);
  }
  // Let the kernel finish the fillers' handshakes before anyone else knocks.
  QThread::msleep(50);
  return true;
}

void StalledListener::close() {
  for (const int filler : fillers) ::close(filler);
  fillers.clear();
  if (listener >= 0) ::close(listener);
  // Marks the socket as closed, so a second call, such as the destructor's, does not close a
  // reused descriptor.
  listener = -1;
  boundPort = 0;
}

}  // namespace veyrun::emulator
