#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>

class QUdpSocket;

namespace veyrun::emulator {

// The scanner's RTK datagram port: records every datagram and answers "Hello" with the
// scripted datagrams of the moment (none keeps silent).
class RtkDatagramService : public QObject {
  Q_OBJECT

 public:
  struct Received {
    QByteArray data;
    QHostAddress sender;
    quint16 senderPort = 0;
  };

  explicit RtkDatagramService(QObject* parent = nullptr);
  ~RtkDatagramService() override;

  // Port 0 picks an ephemeral port; false when the address cannot be bound.
  bool listen(const QHostAddress& address, quint16 port = 9006);
  [[nodiscard]] quint16 port() const;
  [[nodiscard]] const QList<Received>& received() const { return log; }
  // The answer to each later "Hello"; an empty list means silence.
  void setHelloReplies(QList<QByteArray> replies) { helloReplies = std::move(replies); }
  // A datagram to `port` of `address` without being asked.
  void sendUnprompted(const QByteArray& data, const QHostAddress& address, quint16 port);

 signals:
  void datagramReceived();

 private:
  void readPending();

  QUdpSocket* socket;
  QList<Received> log;
  QList<QByteArray> helloReplies;
};

}  // namespace veyrun::emulator
