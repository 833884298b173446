/*
 * Plays both ends of the firmware release query over real loopback HTTP, so the code under test
 * goes through sockets, JSON and time-outs without leaving the machine. A test sets the answers by
 * category, makes a client from the server's address and posts through it. The server gathers a
 * request until its body is complete, records it and picks the answer, and the client turns the
 * HTTP reply into a CloudReply. Both ends work through Qt's event loop, so it has to keep turning
 * while a test waits.
 */
#pragma once

#include <map>
#include <memory>
#include <vector>

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <qcoro/qcoronetworkreply.h>

#include "slam/controllers/CloudHttpClient.h"
#include "support/TestTimeout.h"

namespace veyrun::test {

// How the fake cloud answers one category.
struct ReleaseAnswer {
  // refused is an HTTP 200 whose envelope has status 1, serverError is an HTTP 500, and silent
  // takes the request but never answers it.
  enum class Kind { release, nullData, refused, serverError, silent };
  Kind kind = Kind::nullData;
  QJsonObject data = {};
  QString msg = QStringLiteral("no such category");
};

// The device cloud's release query on 127.0.0.1: answers each category as it is told, and
// records every request body.
class FakeReleaseCloud {
 public:
  FakeReleaseCloud() {
    QObject::connect(&server, &QTcpServer::newConnection, [this] { accept(); });
    // Port 0 lets the system pick a free port, so base() gives a usable address only after this
    // call.
    listening = server.listen(QHostAddress::LocalHost, 0);
  }
  ~FakeReleaseCloud() {
    // A held socket may have deleted itself after the client gave up; its QPointer is then null.
    for (const auto& socket : held) {
      if (socket) socket->abort();
    }
  }

  [[nodiscard]] bool isListening() const { return listening; }
  [[nodiscard]] QUrl base() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort()));
  }

  std::map<QString, ReleaseAnswer> answers;
  std::vector<QJsonObject> bodies;
  QStringList paths;

  // Sorted, with repeats kept, so a test can compare the list whatever order the requests arrived
  // in.
  [[nodiscard]] QStringList categories() const {
    QStringList all;
    for (const auto& body : bodies) all << body.value("category").toString();
    all.sort();
    return all;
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
    qsizetype length = 0;
    for (const QByteArray& line : lines) {
      if (line.toLower().startsWith("content-length:"))
        length = line.mid(15).trimmed().toLongLong();
    }
    // TCP may deliver a request in pieces, one readyRead each. With the headers ending at 120 and
    // a content length of 30, nothing is served before 154 bytes are in the buffer.
    if (buffer.size() < headerEnd + 4 + length) return;
    paths << QString::fromLatin1(lines.value(0).split(' ').value(1));
    const QJsonObject body = QJsonDocument::fromJson(buffer.mid(headerEnd + 4, length)).object();
    buffer.clear();
    bodies.push_back(body);
    const auto found = answers.find(body.value("category").toString());
    // A category without an entry gets the default answer: a success envelope whose data is null.
    const ReleaseAnswer answer = found == answers.end() ? ReleaseAnswer{} : found->second;
    if (answer.kind == ReleaseAnswer::Kind::silent) {
      held.emplace_back(&socket);
      return;
    }
    int status = 200;
    QJsonObject envelope{{"status", 0}, {"msg", "success"}, {"data", QJsonValue::Null}};
    if (answer.kind == ReleaseAnswer::Kind::release) envelope["data"] = answer.data;
    if (answer.kind == ReleaseAnswer::Kind::refused) {
      envelope = {{"status", 1}, {"msg", answer.msg}, {"data", QJsonValue::Null}};
    }
    if (answer.kind == ReleaseAnswer::Kind::serverError) status = 500;
    const QByteArray text = QJsonDocument(envelope).toJson(QJsonDocument::Compact);
    socket.write("HTTP/1.1 " + QByteArray::number(status) +
                 " X\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
                 QByteArray::number(text.size()) + "\r\n\r\n" + text);
    socket.disconnectFromHost();
  }

  QTcpServer server;
  bool listening = false;
  std::map<QTcpSocket*, QByteArray> pending;
  std::vector<QPointer<QTcpSocket>> held;
};

// The tests' cloud client: a JSON POST whose reply carries the whole answer body; the cloud's
// status 0 is success, and a transport failure or a time-out is a reply without success.
class LoopbackCloudClient final : public CloudHttpClient {
 public:
  explicit LoopbackCloudClient(QUrl base) : base(std::move(base)) {
    manager.setProxy(QNetworkProxy::NoProxy);
  }

  QCoro::Task<CloudReply> post(QString path, QVariantMap params) override {
    QNetworkRequest request(base.resolved(QUrl(path)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setTransferTimeout(1500);
    std::unique_ptr<QNetworkReply> reply(
        manager.post(request, QJsonDocument::fromVariant(params).toJson()));
    co_await qCoro(reply.get()).waitForFinished(longWait);
    CloudReply answer;
    // An HTTP 500 also ends here, with code 500. A time-out has no HTTP status, so its code is 0.
    if (reply->error() != QNetworkReply::NoError) {
      answer.message = reply->errorString();
      answer.code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
      co_return answer;
    }
    const QJsonObject body = QJsonDocument::fromJson(reply->readAll()).object();
    // A missing status does not equal 0, so a body that is not a JSON object is no success, though
    // its code is 200.
    answer.isSuccess = body.value("status") == 0;
    answer.message = body.value("msg").toString();
    answer.code = 200;
    answer.data = body.toVariantMap();
    co_return answer;
  }
  QCoro::Task<CloudReply> get(QString, QVariantMap) override { co_return CloudReply{}; }

 private:
  QUrl base;
  QNetworkAccessManager manager;
};

}  // namespace veyrun::test
