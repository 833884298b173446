#include "slam/helper/LiveHttpListener.h"

#include <QTcpSocket>

#include "slam/helper/LiveHttpConnectionGuard.h"

namespace veyrun {

LiveHttpListener::LiveHttpListener(QObject& parser, LiveHttpLimits limits)
    : parser(parser), limits(limits) {}

void LiveHttpListener::incomingConnection(qintptr descriptor) {
  auto* socket = new QTcpSocket(this);
  if (!socket->setSocketDescriptor(descriptor)) {
    socket->deleteLater();
    return;
  }
  // Without a bound the socket would keep reading into memory even after Qt's parser
  // stopped following it.
  socket->setReadBufferSize(LiveHttpConnectionGuard::readBufferBytes(limits));
  // Before the server sees the socket, so the guard's slot runs ahead of the parser's.
  new LiveHttpConnectionGuard(*socket, parser, limits);
  addPendingConnection(socket);
}

}  // namespace veyrun
