#pragma once

#include <algorithm>
#include <functional>

#include <QByteArray>
#include <QMap>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace veyrun::test {

// A loopback HTTP peer whose answers can be far larger than memory: each body is made
// piece by piece while the socket drains, from a prefix, a repeated part and a suffix.
// It sends at most one piece a millisecond, about a fast LAN link, unless told to send each
// piece as soon as the last one drained: as fast as the client takes it.
class StreamingHttpServer : public QObject {
 public:
  struct Answer {
    int status = 200;
    QByteArray prefix{};
    QByteArray repeated{};
    qint64 repeats = 0;
    QByteArray suffix{};
    bool announceLength = true;  // else chunked, so the size shows only as it arrives
    // Neither a length nor chunks: the body ends when the server closes the connection.
    bool untilClose = false;

    [[nodiscard]] qint64 bodyBytes() const {
      return prefix.size() + repeated.size() * repeats + suffix.size();
    }
  };
  // The answer for a request method.
  using Script = std::function<Answer(const QByteArray& method)>;

  enum class Pace { millisecond, asDrained };
  // Whether a request must carry a Digest account: one without is refused with a challenge.
  enum class Account { none, digest };

  explicit StreamingHttpServer(Script script, Pace pacing = Pace::millisecond,
                               Account account = Account::none)
      : script(std::move(script)), account(account) {
    server.listen(QHostAddress::LocalHost, 0);
    connect(&server, &QTcpServer::newConnection, this, [this, pacing] {
      while (QTcpSocket* socket = server.nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequest(socket); });
        if (pacing == Pace::asDrained) {
          connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] { feed(socket); });
        }
      }
    });
    connect(&pace, &QTimer::timeout, this, [this] {
      for (auto it = sending.begin(); it != sending.end(); ++it) feed(it.key());
    });
    pace.start(1);
  }

  [[nodiscard]] QString url() const {
    return QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort());
  }
  // Body bytes written so far, over all answers.
  [[nodiscard]] qint64 bodyBytesSent() const { return sent; }

 private:
  static constexpr qint64 pieceBytes = 256 * 1024;

  struct Sending {
    Answer answer;
    qint64 offset = 0;  // into the body
    bool done = true;
  };

  void readRequest(QTcpSocket* socket) {
    QByteArray& buffer = received[socket];
    buffer += socket->readAll();
    // The client's requests are small: a header block and a body of Content-Length.
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0) return;
    const QByteArray head = buffer.left(end).toLower();
    const qsizetype at = head.indexOf("content-length:");
    const qsizetype length =
        at < 0 ? 0 : head.mid(at + 15, head.indexOf("\r\n", at) - at - 15).trimmed().toLongLong();
    if (buffer.size() < end + 4 + length) return;
    const QByteArray method = buffer.left(buffer.indexOf(' '));
    buffer.remove(0, end + 4 + length);
    if (account == Account::digest && !head.contains("\r\nauthorization: digest ")) {
      socket->write(
          "HTTP/1.1 401 X\r\nContent-Length: 0\r\nWWW-Authenticate: Digest realm=\"r\", "
          "nonce=\"5eed\", qop=\"auth\", algorithm=MD5\r\n\r\n");
      return;
    }
    Sending& next = sending[socket];
    next = {script(method), 0, false};
    QByteArray headers = "HTTP/1.1 " + QByteArray::number(next.answer.status) + " X\r\n";
    if (next.answer.untilClose) {
      headers += "Connection: close\r\n";
    } else if (next.answer.announceLength) {
      headers += "Content-Length: " + QByteArray::number(next.answer.bodyBytes()) + "\r\n";
    } else {
      headers += "Transfer-Encoding: chunked\r\n";
    }
    socket->write(headers + "\r\n");
  }

  // Writes the next piece when little is waiting in the socket.
  void feed(QTcpSocket* socket) {
    Sending& current = sending[socket];
    if (socket->state() == QAbstractSocket::ConnectedState && !current.done &&
        socket->bytesToWrite() < pieceBytes) {
      const QByteArray piece = nextPiece(current.answer, current.offset);
      current.offset += piece.size();
      sent += piece.size();
      const bool chunked = !current.answer.announceLength && !current.answer.untilClose;
      if (chunked) {
        socket->write(QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n");
      } else {
        socket->write(piece);
      }
      if (current.offset == current.answer.bodyBytes()) {
        current.done = true;
        if (chunked) socket->write("0\r\n\r\n");
        if (current.answer.untilClose) socket->disconnectFromHost();
      }
    }
  }

  static QByteArray nextPiece(const Answer& answer, qint64 offset) {
    QByteArray piece;
    const qint64 end = std::min(answer.bodyBytes(), offset + pieceBytes);
    const qint64 repeatedEnd = answer.prefix.size() + answer.repeated.size() * answer.repeats;
    while (offset < end) {
      QByteArray part;
      if (offset < answer.prefix.size()) {
        part = answer.prefix.mid(offset);
      } else if (offset < repeatedEnd) {
        part = answer.repeated.mid((offset - answer.prefix.size()) % answer.repeated.size());
      } else {
        part = answer.suffix.mid(offset - repeatedEnd);
      }
      part.truncate(end - offset);
      piece += part;
      offset += part.size();
    }
    return piece;
  }

  Script script;
  Account account;
  QTcpServer server;
  QMap<QTcpSocket*, QByteArray> received;
  QMap<QTcpSocket*, Sending> sending;
  qint64 sent = 0;
  QTimer pace;
};

}  // namespace veyrun::test
