#pragma once

#include <QTcpServer>
#include <QTimer>

#include "slam/helper/LiveHttpAdmission.h"

namespace veyrun {

// The listening socket of one live-data server: every connection it accepts gets its
// guard (LiveHttpConnectionGuard) before the HTTP server reads from it, unless the
// servers' admission refuses it (503). Accepting that fails (out of descriptors, say)
// is tried again shortly, for as long as it fails.
class LiveHttpListener final : public QTcpServer {
 public:
  // `parser`: the HTTP server that will read the accepted sockets.
  LiveHttpListener(QObject& parser, LiveHttpAdmission& admission);

 protected:
  void incomingConnection(qintptr descriptor) override;

 private:
  void acceptFailed(QAbstractSocket::SocketError error);

  QObject& parser;
  LiveHttpAdmission& admission;
  QTimer resume;
  bool failing = false;
};

}  // namespace veyrun
