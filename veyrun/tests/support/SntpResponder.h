/*
 * Runs on the test's event loop: the `readyRead` handler reads each waiting datagram and, unless
 * the reply is Silent, answers with one packet built from the request's transmit stamp and the
 * skewed clock. Reply kind and skew are fixed at construction, so each fault needs its own
 * responder.
 */
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QObject>
#include <QString>
#include <QUdpSocket>
#include <QtEndian>

#include <gtest/gtest.h>

namespace veyrun::test {

enum class SntpReply { Good, Short, WrongMode, WrongOrigin, KissOfDeath, Silent };

// A small SNTP responder on 127.0.0.1 whose clock runs `skewMs` ahead (behind when negative).
// The other replies are the faults a client must survive.
class SntpResponder {
 public:
  SntpResponder(SntpReply reply, qint64 skewMs) : reply(reply), skewMs(skewMs) {
    // Port 0 lets the system pick a free port, which `address` then reports.
    EXPECT_TRUE(socket.bind(QHostAddress::LocalHost, 0));
    QObject::connect(&socket, &QUdpSocket::readyRead, [this] { answer(); });
  }
  [[nodiscard]] QString address() const {
    return QStringLiteral("127.0.0.1:%1").arg(socket.localPort());
  }

 private:
  static void putStamp(QByteArray& packet, int offset, qint64 unixMs) {
    const quint64 seconds = static_cast<quint64>(unixMs / 1000) + 2208988800ULL;
    // Milliseconds become a 32-bit binary fraction of a second: 500 gives 0x80000000.
    const quint64 fraction = (static_cast<quint64>(unixMs % 1000) << 32) / 1000;
    qToBigEndian<quint64>((seconds << 32) | fraction, packet.data() + offset);
  }

  void answer() {
    while (socket.hasPendingDatagrams()) {
      const QNetworkDatagram request = socket.receiveDatagram();
      if (reply == SntpReply::Silent) continue;
      QByteArray packet(48, '\0');
      packet[0] = reply == SntpReply::WrongMode ? 0x23 : 0x24;  // mode 3 is a client's
      packet[1] = reply == SntpReply::KissOfDeath ? 0 : 2;
      const qint64 now = QDateTime::currentMSecsSinceEpoch() + skewMs;
      // The client's transmit stamp at byte 40 goes back as the origin stamp at byte 24, tying
      // reply to request.
      QByteArray origin = request.data().mid(40, 8);
      if (reply == SntpReply::WrongOrigin) origin[7] = static_cast<char>(origin[7] ^ 0x55);
      packet.replace(24, 8, origin);
      putStamp(packet, 32, now);
      putStamp(packet, 40, now);
      // Drops the transmit stamp, bytes 40 to 47.
      if (reply == SntpReply::Short) packet.truncate(40);
      socket.writeDatagram(packet, request.senderAddress(), request.senderPort());
    }
  }

  QUdpSocket socket;
  SntpReply reply;
  qint64 skewMs;
};

}  // namespace veyrun::test
