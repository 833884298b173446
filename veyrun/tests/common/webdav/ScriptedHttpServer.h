#pragma once

#include <deque>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QMap>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

namespace veyrun::test {

// A loopback HTTP peer that answers each request with the next scripted raw
// reply and records what it received: for answers a real WebDAV server never
// gives. A reply may stop part-way and leave the connection silent, or wait until the test
// answers it.
class ScriptedHttpServer : public QObject {
 public:
  struct Received {
    QByteArray method;
    QByteArray target;
    QMap<QByteArray, QByteArray> headers;  // lower-case names
    QByteArray body;
  };

  ScriptedHttpServer() {
    server.listen(QHostAddress::LocalHost, 0);
    connect(&server, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* socket = server.nextPendingConnection()) {
        socket->setParent(this);
        if (dead) {
          socket->abort();
          continue;
        }
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
      }
    });
  }

  [[nodiscard]] QString url() const {
    return QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort());
  }
  // Scripting again also brings a died server back.
  void script(QByteArray reply) {
    dead = false;
    replies.push_back({std::move(reply), false});
  }
  // Sends the bytes and then closes the connection, like a server that died part-way. Until the
  // next script it drops every new connection, so a client that resends meets the same death.
  void scriptThenClose(QByteArray reply) {
    dead = false;
    replies.push_back({std::move(reply), true});
  }
  // Takes half of the next request's body, then drops the connection without an answer.
  void scriptCutMidBody() { replies.push_back({{}, true, true}); }
  // Takes the next request and leaves it unanswered, the connection open, until answerHeld.
  void scriptHeld() { replies.push_back({{}, false, false, true}); }
  // Writes the reply to every request held so far.
  void answerHeld(const QByteArray& reply) {
    for (QTcpSocket* socket : std::exchange(held, {})) {
      if (socket) socket->write(reply);
    }
  }
  [[nodiscard]] int heldCount() const { return static_cast<int>(held.size()); }
  [[nodiscard]] const std::vector<Received>& requests() const { return received; }

  // A whole reply with a body and Content-Length.
  static QByteArray reply(int status, const QByteArray& body = {},
                          const QByteArray& extraHeaders = {}) {
    return "HTTP/1.1 " + QByteArray::number(status) +
           " X\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n" + extraHeaders +
           "\r\n" + body;
  }

 private:
  void serve(QTcpSocket* socket) {
    QByteArray& buffer = pending[socket];
    buffer += socket->readAll();
    for (;;) {
      const qsizetype end = buffer.indexOf("\r\n\r\n");
      if (end < 0) return;
      const QList<QByteArray> lines = buffer.left(end).split('\n');
      Received request;
      const QList<QByteArray> first = lines.first().trimmed().split(' ');
      request.method = first.value(0);
      request.target = first.value(1);
      for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0) {
          request.headers[lines[i].left(colon).trimmed().toLower()] =
              lines[i].mid(colon + 1).trimmed();
        }
      }
      const qsizetype length = request.headers.value("content-length", "0").toLongLong();
      if (!replies.empty() && replies.front().cutBody && length > 1 &&
          buffer.size() - (end + 4) >= length / 2) {
        request.body = buffer.mid(end + 4);
        received.push_back(request);
        replies.pop_front();
        pending.remove(socket);
        socket->abort();
        return;
      }
      if (buffer.size() < end + 4 + length) return;
      request.body = buffer.mid(end + 4, length);
      buffer.remove(0, end + 4 + length);
      received.push_back(request);
      if (replies.empty()) {
        socket->write(reply(500));
      } else {
        const Scripted next = replies.front();
        replies.pop_front();
        if (next.held) {
          held.emplace_back(socket);
          continue;
        }
        socket->write(next.bytes);
        if (next.close) {
          // A reset could reach the client before it reads the bytes, which makes Qt resend
          // the request; closing after the write keeps what was sent.
          pending.remove(socket);
          dead = true;
          socket->disconnectFromHost();
          return;
        }
      }
    }
  }

  struct Scripted {
    QByteArray bytes;
    bool close = false;
    bool cutBody = false;
    bool held = false;
  };

  QTcpServer server;
  std::deque<Scripted> replies;
  bool dead = false;
  std::vector<Received> received;
  QMap<QTcpSocket*, QByteArray> pending;
  std::vector<QPointer<QTcpSocket>> held;
};

}  // namespace veyrun::test
