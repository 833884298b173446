#include "RecordPointCallbacks.h"

#include <memory>

#include <QTcpSocket>
#include <QUrlQuery>

namespace veyrun::emulator {

RecordPointCallbacks::RecordPointCallbacks(QHostAddress from, QObject* parent)
    : QObject(parent), source(std::move(from)) {}

void RecordPointCallbacks::send(const QString& index, const QString& from) {
  if (target == 0) return;
  QUrlQuery query;
  query.addQueryItem(QStringLiteral("index"), index);
  query.addQueryItem(QStringLiteral("from"), from);
  const QByteArray request = "GET /on_record_point?" +
                             query.toString(QUrl::FullyEncoded).toLatin1() +
                             " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(target) +
                             "\r\nConnection: close\r\n\r\n";
  auto* socket = new QTcpSocket(this);
  // The app checks the sender, so the callback leaves from the scanner's own address.
  socket->bind(source, 0);
  connect(socket, &QTcpSocket::connected, socket, [socket, request] { socket->write(request); });
  auto buffer = std::make_shared<QByteArray>();
  // The app may keep the connection open: the status line is the answer.
  connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
    *buffer += socket->readAll();
    const qsizetype end = buffer->indexOf("\r\n");
    if (end < 0) return;
    const QString line = QString::fromLatin1(buffer->left(end));
    *buffer = QByteArray();
    answerLines.push_back(line);
    socket->disconnectFromHost();
    socket->deleteLater();
    emit answerReceived(line);
  });
  connect(socket, &QTcpSocket::errorOccurred, this,
          [this, socket](QAbstractSocket::SocketError error) {
            // The close that follows an answer is no failure.
            if (error == QAbstractSocket::RemoteHostClosedError) return;
            if (socket->state() != QAbstractSocket::UnconnectedState) return;
            answerLines.push_back(QStringLiteral("failed: ") + socket->errorString());
            socket->deleteLater();
          });
  socket->connectToHost(QHostAddress::LocalHost, target);
}

}  // namespace veyrun::emulator
