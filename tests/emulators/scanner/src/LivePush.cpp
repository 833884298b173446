/*
 * Sends each payload as its own HTTP POST over a fresh socket and collects one result line for it.
 * The public senders choose the port and the encoding, and post does the rest through socket
 * signals, so it returns before anything has been answered. A request counts as pending until its
 * first status line, error or close.
 */
#include "LivePush.h"

#include <memory>

#include <QTcpSocket>

#include "QtEnvelopes.h"

namespace veyrun::emulator {

LivePush::LivePush(QHostAddress from, QObject* parent) : QObject(parent), source(std::move(from)) {}

void LivePush::sendCloud(std::span<const payloads::XyzPoint> points) {
  post(target.pointCloud, payloads::toQByteArray(payloads::rawCloud(points)));
}

void LivePush::sendPose(const payloads::Pose& pose) {
  post(target.pose, payloads::toQByteArray(payloads::poses(std::span(&pose, 1))));
}

void LivePush::post(quint16 port, const QByteArray& payload) {
  // Port 0 means no target is set: the payload is dropped without a result line.
  if (port == 0) return;
  const QByteArray body = payload.toBase64();
  const QByteArray request =
      "POST / HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) +
      "\r\nContent-Type: text/plain\r\nContent-Length: " + QByteArray::number(body.size()) +
      "\r\nConnection: close\r\n\r\n" + body;
  auto* socket = new QTcpSocket(this);
  socket->bind(source, 0);
  ++inFlight;
  // The three handlers below each hold a copy of finish, so the flag is shared between them. It is
  // set before disconnectFromHost, whose disconnected signal would otherwise count the same
  // request twice.
  auto done = std::make_shared<bool>(false);
  const auto finish = [this, socket, done](const QString& line) {
    if (*done) return;
    *done = true;
    --inFlight;
    answerLines.push_back(line);
    socket->disconnectFromHost();
    socket->deleteLater();
    emit answerReceived(line);
  };
  connect(socket, &QTcpSocket::connected, socket, [socket, request] { socket->write(request); });
  auto buffer = std::make_shared<QByteArray>();
  connect(socket, &QTcpSocket::readyRead, this, [socket, buffer, finish] {
    *buffer += socket->readAll();
    const qsizetype end = buffer->indexOf("\r\n");
    if (end >= 0) finish(QString::fromLatin1(buffer->left(end)));
  });
  connect(socket, &QTcpSocket::disconnected, this,
          [finish] { finish(QStringLiteral("failed: closed without an answer")); });
  connect(socket, &QTcpSocket::errorOccurred, this,
          [socket, finish](QAbstractSocket::SocketError error) {
            // The close that follows an answer is no failure.
            if (error == QAbstractSocket::RemoteHostClosedError) return;
            finish(QStringLiteral("failed: ") + socket->errorString());
          });
  socket->connectToHost(QHostAddress::LocalHost, port);
}

}  // namespace veyrun::emulator
