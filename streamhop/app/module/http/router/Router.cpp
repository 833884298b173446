#include "app/module/http/router/Router.h"

#include <QTcpServer>
#include <QTcpSocket>

#include "app/module/http/WebRequestGate.h"
#include "app/module/http/router/v1/Routes.h"
#include "app/module/websocket/StatusFeed.h"

namespace streamhop {

Router::Router(ConfigController& config, StreamController& stream)
    : config(config), stream(stream), server(std::make_unique<QHttpServer>()) {
  thread.setObjectName(QStringLiteral("http"));
  server->moveToThread(&thread);
  thread.start();
}

Router::~Router() {
  // QHttpServer frees a connection's request only when its socket reports the disconnect;
  // a client still connected when the thread ends would leave it behind. Closed here, on the
  // server's thread, each one is freed before the thread stops.
  QMetaObject::invokeMethod(
      server.get(),
      [this] {
        for (QTcpSocket* socket : server->findChildren<QTcpSocket*>()) socket->abort();
      },
      Qt::BlockingQueuedConnection);
  thread.quit();
  thread.wait();
}

Result<quint16> Router::Start(const QString& address) {
  Result<quint16> outcome = failure(QStringLiteral("not started"));
  QMetaObject::invokeMethod(
      server.get(),
      [&] {
        const ListenAddress where = parseListenAddress(address);
        if (!where.valid) {
          outcome = failure(QStringLiteral("invalid HTTP address %1").arg(address));
          return;
        }
        // Our own listener: QHttpServer's listen() gives no reason for a failure, and reads
        // a body whole before a route could refuse it by its header block.
        auto listener = std::make_unique<WebListener>(*server);
        if (!listener->listen(where.host, where.port)) {
          outcome =
              failure(QStringLiteral("listen tcp %1: %2").arg(address, listener->errorString()));
          return;
        }
        outcome = listener->serverPort();
        // The routes check Origin against the port, known only now (settings may ask for 0).
        const WebAccessPolicy access(where.host, listener->serverPort());
        listener->setAccess(access);
        v1::RegisterRoutes(*server, config, stream, access);
        listener->setParent(server.get());
        server->bind(listener.release());
      },
      Qt::BlockingQueuedConnection);
  return outcome;
}

}  // namespace streamhop
