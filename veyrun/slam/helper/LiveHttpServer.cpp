/*
 * Runs one live-data HTTP server: listenOn opens the socket and hands it to the Qt base class,
 * which then calls handleRequest for each parsed request. That copies the request into a plain
 * LiveHttpRequest, runs the handler and writes its answer as UTF-8 text.
 */
#include "slam/helper/LiveHttpServer.h"

#include <memory>

#include <QHttpServerResponder>

#include "slam/helper/LiveHttpListener.h"

namespace veyrun {

LiveHttpServer::LiveHttpServer(quint16 registeredPort, Handler handler,
                               LiveHttpAdmission& admission, QObject* parent)
    : QAbstractHttpServer(parent),
      port(registeredPort),
      handler(std::move(handler)),
      admission(admission) {}

Result<quint16, PortRegistrationError> LiveHttpServer::listenOn(const QHostAddress& address,
                                                                quint16 listenPort) {
  // Held by unique_ptr until listening succeeds, so the early return below also frees the
  // listener.
  auto tcp = std::make_unique<LiveHttpListener>(*this, admission);
  if (!tcp->listen(address, listenPort)) {
    return failure(PortRegistrationError::BindFailed, QStringLiteral("%1:%2: %3")
                                                          .arg(address.toString())
                                                          .arg(listenPort)
                                                          .arg(tcp->errorString()));
  }
  // Read before release() empties the pointer. With listenPort 0 the system picks a free port, so
  // this can differ from the registered port.
  const quint16 bound = tcp->serverPort();
  tcp->setParent(this);  // from here on owned by this server
  bind(tcp.release());
  return bound;
}

bool LiveHttpServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
  const LiveHttpRequest live{
      .port = port,
      .method = request.method(),
      .path = request.url().path(),
      .query = request.query(),
      .body = request.body(),
      .remoteAddress = request.remoteAddress(),
  };
  // The handler runs synchronously, so a slow one holds up this server's thread.
  const LiveHttpAnswer answer = handler(live);
  makeResponder(request, socket)
      .write(answer.text.toUtf8(), "text/plain; charset=utf-8", answer.status);
  // True tells the base class the request is answered; false would make it call missingHandler.
  return true;
}

void LiveHttpServer::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) {
  makeResponder(request, socket).write(QHttpServerResponder::StatusCode::NotFound);
}

}  // namespace veyrun
