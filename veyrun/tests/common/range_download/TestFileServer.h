#pragma once

#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

namespace veyrun::test {

// One request as the file server saw it.
struct SeenRequest {
  QByteArray path;
  // The "range" header; empty when none was sent.
  QByteArray range;
};

// What the server does wrong for one request.
struct ServeFault {
  std::optional<int> status = {};               // answer this status with a short body instead
  std::optional<qint64> closeAfter = {};        // drop the link after this many body bytes
  std::optional<qint64> stallAfter = {};        // stop sending (link open) after this many bytes
  std::optional<QByteArray> contentRange = {};  // this "content-range" instead ("" leaves it out)
  bool omitContentLength = false;
};

// An HTTP file server on 127.0.0.1 and an ephemeral port serving one file, written for the
// download tests: honours "range: bytes=A-B" with 206 (or ignores it with 200), injects the
// faults it is told per request, and records every request. One answer per connection.
class TestFileServer {
 public:
  explicit TestFileServer(QByteArray content = {}) : content(std::move(content)) {
    QObject::connect(&server, &QTcpServer::newConnection, [this] { accept(); });
    listening = server.listen(QHostAddress::LocalHost, 0);
  }
  ~TestFileServer() {
    for (const auto& stall : stalled) {
      if (stall.socket) stall.socket->abort();
    }
  }

  [[nodiscard]] bool isListening() const { return listening; }
  [[nodiscard]] QUrl url(const QString& name = QStringLiteral("pellar_ota_v2.bin")) const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1/files/%2").arg(server.serverPort()).arg(name));
  }

  QByteArray content;
  bool honourRange = true;
  // Decides the fault of each request; none serves it well.
  std::function<ServeFault(const SeenRequest&)> faultFor = {};
  std::vector<SeenRequest> requests;

  // Sends the rest of every stalled answer and ends it.
  void releaseStalled() {
    for (const auto& stall : std::exchange(stalled, {})) {
      if (!stall.socket) continue;
      stall.socket->write(stall.rest);
      stall.socket->disconnectFromHost();
    }
  }

  [[nodiscard]] QList<QByteArray> ranges() const {
    QList<QByteArray> seen;
    for (const auto& request : requests) seen << request.range;
    return seen;
  }

 private:
  void accept() {
    while (QTcpSocket* socket = server.nextPendingConnection()) {
      QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { serve(*socket); });
      QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
  }

  void serve(QTcpSocket& socket) {
    QByteArray& buffer = pending[&socket];
    buffer += socket.readAll();
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0) return;
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    pending.erase(&socket);
    SeenRequest request{.path = lines.value(0).split(' ').value(1), .range = {}};
    for (const QByteArray& line : lines) {
      if (line.toLower().startsWith("range:")) request.range = line.mid(6).trimmed();
    }
    requests.push_back(request);
    answer(socket, request, faultFor ? faultFor(request) : ServeFault{});
  }

  void answer(QTcpSocket& socket, const SeenRequest& request, const ServeFault& fault) {
    if (fault.status) {
      const QByteArray body = "refused";
      socket.write("HTTP/1.1 " + QByteArray::number(*fault.status) +
                   " Refused\r\nConnection: close\r\nContent-Length: " +
                   QByteArray::number(body.size()) + "\r\n\r\n" + body);
      socket.disconnectFromHost();
      return;
    }
    qint64 first = 0;
    qint64 last = content.size() - 1;
    const bool ranged = honourRange && request.range.startsWith("bytes=");
    if (ranged) {
      const QList<QByteArray> ends = request.range.mid(6).split('-');
      first = ends.value(0).toLongLong();
      if (!ends.value(1).isEmpty()) last = std::min(last, ends.value(1).toLongLong());
    }
    if (ranged && first >= content.size()) {
      socket.write(
          "HTTP/1.1 416 Range Not Satisfiable\r\nConnection: close\r\n"
          "Content-Length: 0\r\n\r\n");
      socket.disconnectFromHost();
      return;
    }
    const QByteArray body = content.mid(first, last - first + 1);
    QByteArray head = ranged ? "HTTP/1.1 206 Partial Content\r\n" : "HTTP/1.1 200 OK\r\n";
    head += "Connection: close\r\nContent-Type: application/octet-stream\r\n";
    const QByteArray range = "bytes " + QByteArray::number(first) + "-" + QByteArray::number(last) +
                             "/" + QByteArray::number(content.size());
    if (fault.contentRange) {
      if (!fault.contentRange->isEmpty()) head += "Content-Range: " + *fault.contentRange + "\r\n";
    } else if (ranged) {
      head += "Content-Range: " + range + "\r\n";
    }
    if (!fault.omitContentLength) {
      head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    }
    socket.write(head + "\r\n");
    if (fault.stallAfter) {
      socket.write(body.left(*fault.stallAfter));
      stalled.push_back({&socket, body.mid(*fault.stallAfter)});
      return;
    }
    if (fault.closeAfter) {
      socket.write(body.left(*fault.closeAfter));
      socket.flush();
      socket.disconnectFromHost();
      return;
    }
    socket.write(body);
    socket.disconnectFromHost();
  }

  QTcpServer server;
  bool listening = false;
  std::map<QTcpSocket*, QByteArray> pending;
  struct Stall {
    QPointer<QTcpSocket> socket;
    QByteArray rest;
  };
  std::vector<Stall> stalled;
};

}  // namespace veyrun::test
