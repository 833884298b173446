#pragma once

#include <QTcpServer>

#include "slam/helper/LiveHttpLimits.h"

namespace veyrun {

// The listening socket of one live-data server: every connection it accepts gets its
// guard (LiveHttpConnectionGuard) before the HTTP server reads from it.
class LiveHttpListener final : public QTcpServer {
 public:
  // `parser`: the HTTP server that will read the accepted sockets.
  LiveHttpListener(QObject& parser, LiveHttpLimits limits);

 protected:
  void incomingConnection(qintptr descriptor) override;

 private:
  QObject& parser;
  LiveHttpLimits limits;
};

}  // namespace veyrun
