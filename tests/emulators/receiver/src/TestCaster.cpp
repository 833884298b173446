/*
 * Answers requests on the loopback address with bytes set in advance. Each accepted socket
 * collects its input until the empty line, records it and then gets the answer and mode set at
 * that moment, so setAnswer() also affects connections that are already open. The static builders
 * make source tables to pass to setAnswer().
 */
#include "TestCaster.h"

#include <QHostAddress>

namespace veyrun::emulator {

TestCaster::TestCaster(QObject* parent) : QObject(parent) {
  QObject::connect(&server, &QTcpServer::newConnection, this, &TestCaster::onConnection);
}

TestCaster::~TestCaster() {
  for (const auto& client : clients) {
    if (client) client->abort();
  }
}

bool TestCaster::listen(quint16 port) {
  return server.listen(QHostAddress::LocalHost, port);
}

void TestCaster::setAnswer(QByteArray bytes, Mode next) {
  answer = std::move(bytes);
  mode = next;
}

void TestCaster::onConnection() {
  while (QTcpSocket* client = server.nextPendingConnection()) {
    client->setParent(this);
    clients.emplace_back(client);
    auto request = std::make_shared<QByteArray>();
    QObject::connect(client, &QTcpSocket::readyRead, client, [this, client, request] {
      // Tested before the new bytes are added, so only the read that completes the empty line
      // records and answers. Later bytes on the same connection get no second answer.
      const bool complete = request->contains("\r\n\r\n");
      *request += client->readAll();
      if (complete || !request->contains("\r\n\r\n")) return;
      received.push_back(*request);
      if (mode == Mode::silent) return;
      client->write(answer);
      // A close, not a reset: the answer must reach the client first.
      if (mode == Mode::answerAndClose) client->disconnectFromHost();
    });
  }
}

QByteArray TestCaster::framed(const QByteArray& lines) {
  // The closing line belongs to the body and counts in Content-Length: with empty `lines` the
  // length is 16.
  QByteArray body = lines + "ENDSOURCETABLE\r\n";
  return "SOURCETABLE 200 OK\r\nServer: test caster\r\nContent-Type: text/plain\r\n"
         "Content-Length: " +
         QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

QByteArray TestCaster::sourceTable(int rows) {
  QByteArray lines =
      "CAS;127.0.0.1;2101;TestCaster;Veyrun;0;CHN;31.00;121.00;0.0.0.0;0;none\r\n"
      "NET;TEST;Veyrun;B;N;none;none;none;none\r\n";
  for (int i = 1; i <= rows; ++i) {
    lines += "STR;MP" + QByteArray::number(i) +
             ";RTCM32;RTCM 3.2;1004(1),1005(10),1074(1),1084(1),1094(1),1124(1);2;"
             "GPS+GLO+GAL+BDS;TEST;CHN;31.00;121.00;1;0;sNTRIP;none;B;N;9600;station " +
             QByteArray::number(i) + "\r\n";
  }
  return framed(lines);
}

}  // namespace veyrun::emulator
