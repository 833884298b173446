#pragma once

#include <memory>
#include <vector>

#include <QByteArray>
#include <QCoreApplication>
#include <QHostAddress>
#include <QMetaObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include "TestTimeout.h"

namespace veyrun::test {

// An HTTP peer on 127.0.0.1 that takes requests and holds them until the test lets them go:
// from then on each request gets one short answer that closes its connection. The test knows
// an answer was taken once the client has closed its side too.
class HeldPeer {
 public:
  HeldPeer() {
    server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server, &QTcpServer::newConnection, &server, [this] { accept(); });
  }
  [[nodiscard]] bool listening() const { return server.isListening(); }
  [[nodiscard]] int port() const { return server.serverPort(); }

  // Waits until a request (some bytes of it) has come in.
  [[nodiscard]] bool waitForRequest() {
    return waitUntil([&] {
      for (const auto& socket : held) {
        if (socket && socket->bytesAvailable() > 0) return true;
      }
      return false;
    });
  }

  // Answers every held request and every later one with `status` and no body.
  void release(int status = 500) {
    answer = "HTTP/1.1 " + QByteArray::number(status) +
             " Held\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    for (const auto& socket : held) {
      if (socket && socket->bytesAvailable() > 0) respond(*socket);
    }
  }

  // Releases the held requests and waits until the client has read the answers (it closes as
  // they ask) and handled them.
  [[nodiscard]] bool answerAll(int status = 500) {
    release(status);
    const bool closed = waitUntil([&] {
      for (const auto& socket : held) {
        if (socket && socket->state() != QAbstractSocket::UnconnectedState) return false;
      }
      return true;
    });
    return closed && turnTheLoop();
  }

 private:
  void accept() {
    while (QTcpSocket* next = server.nextPendingConnection()) {
      held.emplace_back(next);
      QObject::connect(next, &QTcpSocket::readyRead, next, [this, next] {
        if (!answer.isEmpty()) respond(*next);
      });
    }
  }
  void respond(QTcpSocket& socket) {
    socket.readAll();
    socket.write(answer);
  }

  QTcpServer server;
  std::vector<QPointer<QTcpSocket>> held;
  QByteArray answer;
};

}  // namespace veyrun::test
