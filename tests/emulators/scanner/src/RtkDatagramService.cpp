/*
 * Logs each datagram that arrives and answers greetings from a scripted list. readPending does the
 * work whenever the socket has data: it stores the datagram, sends the replies, then signals.
 */
#include "RtkDatagramService.h"

#include <QNetworkDatagram>
#include <QUdpSocket>

namespace veyrun::emulator {

RtkDatagramService::RtkDatagramService(QObject* parent)
    : QObject(parent), socket(new QUdpSocket(this)) {
  connect(socket, &QUdpSocket::readyRead, this, &RtkDatagramService::readPending);
}

RtkDatagramService::~RtkDatagramService() = default;

bool RtkDatagramService::listen(const QHostAddress& address, quint16 port) {
  return socket->bind(address, port);
}

quint16 RtkDatagramService::port() const {
  return socket->localPort();
}

void RtkDatagramService::sendUnprompted(const QByteArray& data, const QHostAddress& address,
                                        quint16 port) {
  socket->writeDatagram(data, address, port);
}

void RtkDatagramService::readPending() {
  // Reads until the queue is empty, since one readyRead may stand for several datagrams.
  while (socket->hasPendingDatagrams()) {
    const QNetworkDatagram datagram = socket->receiveDatagram();
    Received entry;
    entry.data = datagram.data();
    entry.sender = datagram.senderAddress();
    entry.senderPort = static_cast<quint16>(datagram.senderPort());
    log.append(entry);
    // The bytes must match exactly: "hello" or "Hello\n" is logged but gets no reply.
    if (entry.data == "Hello") {
      for (const auto& reply : helloReplies) {
        socket->writeDatagram(reply, entry.sender, entry.senderPort);
      }
    }
    emit datagramReceived();
  }
}

}  // namespace veyrun::emulator
