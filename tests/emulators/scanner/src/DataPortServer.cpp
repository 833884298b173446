/*
 * Sends queued bytes to all connected clients at a set pace. send() cuts its data into pieces, and
 * the single-shot pacer calls writeNext(), which writes one piece and rearms the timer while more
 * wait. A piece that falls due with no client connected is used up all the same.
 */
#include "DataPortServer.h"

#include <algorithm>

namespace veyrun::emulator {

DataPortServer::DataPortServer(QObject* parent) : QObject(parent) {
  connect(&server, &QTcpServer::newConnection, this, &DataPortServer::onNewConnection);
  pacer.setSingleShot(true);
  connect(&pacer, &QTimer::timeout, this, &DataPortServer::writeNext);
}

bool DataPortServer::listen(const QHostAddress& address, quint16 port) {
  return server.listen(address, port);
}

void DataPortServer::close() {
  server.close();
  dropClients();
}

void DataPortServer::dropClients() {
  // The queue goes with the clients, so one that connects later does not get the tail of the old
  // stream.
  pieces.clear();
  pacer.stop();
  for (const QPointer<QTcpSocket>& client : clients) {
    if (client) client->abort();
  }
  clients.clear();
}

int DataPortServer::clientCount() const {
  return static_cast<int>(std::count_if(clients.begin(), clients.end(), [](const auto& client) {
    return client && client->state() == QAbstractSocket::ConnectedState;
  }));
}

void DataPortServer::send(const QByteArray& bytes, const DataDelivery& delivery) {
  const QByteArray all = delivery.garbage + bytes;
  // Garbage and data are cut as one run: 3 + 7 bytes with chunkSize 4 go out as 4, 4 and 2.
  const qsizetype size = delivery.chunkSize > 0 ? delivery.chunkSize : all.size();
  for (qsizetype at = 0; at < all.size(); at += size) {
    pieces.push_back({all.mid(at, size), delivery.gap});
  }
  // The first piece leaves from the event loop, not inside this call, and without its gap. A
  // running timer already leads to the new pieces.
  if (!pacer.isActive()) pacer.start(0);
}

void DataPortServer::onNewConnection() {
  while (QTcpSocket* client = server.nextPendingConnection()) {
    client->setParent(this);
    // Small pieces must leave as they are written, not gathered by Nagle.
    client->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
    clients.emplace_back(client);
    ++accepted;
    emit clientConnected();
  }
}

void DataPortServer::writeNext() {
  if (pieces.empty()) return;
  const Piece piece = pieces.front();
  pieces.pop_front();
  std::erase_if(clients, [](const QPointer<QTcpSocket>& client) { return !client; });
  for (const QPointer<QTcpSocket>& client : clients) {
    client->write(piece.bytes);
    client->flush();
  }
  // The gap is the pause before the piece that carries it.
  if (!pieces.empty()) pacer.start(pieces.front().gap);
}

}  // namespace veyrun::emulator
