/*
 * Accepts HTTP connections and gives each socket its own HttpConnection, made as the socket's
 * child so that it cannot outlive it.
 */
#include "HttpListener.h"

namespace veyrun::emulator {

HttpListener::HttpListener(HttpServices services, QObject* parent)
    : QObject(parent), services(std::move(services)), server(this) {
  connect(&server, &QTcpServer::newConnection, this, &HttpListener::onNewConnection);
}

bool HttpListener::listen(const QHostAddress& address, quint16 port) {
  return server.listen(address, port);
}

void HttpListener::close() {
  server.close();
  // Accepted sockets are children of the server until they get another parent, so this search
  // finds them.
  for (QTcpSocket* socket : server.findChildren<QTcpSocket*>()) socket->abort();
}

void HttpListener::onNewConnection() {
  while (QTcpSocket* socket = server.nextPendingConnection()) {
    new HttpConnection(socket, services, socket);
  }
}

}  // namespace veyrun::emulator
