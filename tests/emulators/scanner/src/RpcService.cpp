/*
 * Runs the WebSocket side on sockets handed over by the HTTP side. takeOver applies the upgrade
 * mode and passes the socket to the server, which does the handshake and reports the finished
 * client to onNewConnection. From there the client is in the list that the senders walk and that
 * clientCount counts.
 */
#include "RpcService.h"

#include <QJsonDocument>
#include <QTimer>

namespace veyrun::emulator {

RpcService::RpcService(QObject* parent)
    : QObject(parent),
      server(QStringLiteral("scanner-emulator"), QWebSocketServer::NonSecureMode, this) {
  connect(&server, &QWebSocketServer::newConnection, this, &RpcService::onNewConnection);
}

bool RpcService::takeOver(QTcpSocket* socket) {
  switch (upgradeMode) {
    case UpgradeMode::refuse:
      return false;
    case UpgradeMode::delay:
      // The socket may be deleted during the wait; the QPointer is then null and the upgrade is
      // dropped.
      QTimer::singleShot(upgradeDelay, this, [this, guarded = QPointer<QTcpSocket>(socket)] {
        if (guarded) server.handleConnection(guarded);
      });
      return true;
    case UpgradeMode::accept:
    case UpgradeMode::closeAfterOpen:
      server.handleConnection(socket);
      return true;
  }
  return false;
}

void RpcService::onNewConnection() {
  while (QWebSocket* client = server.nextPendingConnection()) {
    client->setParent(this);
    // The mode is read again here, after the handshake. A client closed this way never joins the
    // list and raises no clientConnected.
    if (upgradeMode == UpgradeMode::closeAfterOpen) {
      client->close();
      client->deleteLater();
      continue;
    }
    clients.emplace_back(client);
    connect(client, &QWebSocket::textMessageReceived, this, [this](const QString& text) {
      texts << text;
      emit textReceived(text);
    });
    // Once the client is deleted its QPointer in the list turns null. The entry itself stays,
    // which is why each loop over clients tests the pointer first.
    connect(client, &QWebSocket::disconnected, client, &QObject::deleteLater);
    emit clientConnected();
  }
}

int RpcService::notify(const QString& method, const QJsonObject& params) {
  const QJsonObject message{{"jsonrpc", "2.0"}, {"method", method}, {"params", params}};
  return sendText(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
}

int RpcService::sendText(const QString& text) {
  int sent = 0;
  for (const auto& client : clients) {
    if (client && client->state() == QAbstractSocket::ConnectedState) {
      client->sendTextMessage(text);
      ++sent;
    }
  }
  return sent;
}

// Reaches only the clients connected now, so call it after they have joined.
void RpcService::setOutgoingFrameSize(quint64 bytes) {
  for (const auto& client : clients) {
    if (client) client->setOutgoingFrameSize(bytes);
  }
}

int RpcService::sendBinary(const QByteArray& bytes) {
  int sent = 0;
  for (const auto& client : clients) {
    if (client && client->state() == QAbstractSocket::ConnectedState) {
      client->sendBinaryMessage(bytes);
      ++sent;
    }
  }
  return sent;
}

int RpcService::clientCount() const {
  int open = 0;
  for (const auto& client : clients) {
    if (client && client->state() == QAbstractSocket::ConnectedState) ++open;
  }
  return open;
}

}  // namespace veyrun::emulator
