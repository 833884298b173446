#pragma once

#include <optional>

#include <QObject>
#include <QTcpServer>
#include <QTimer>

#include "app/module/http/WebRequestHeads.h"

class QTcpSocket;

namespace streamhop {

// Watches one web-mode connection ahead of Qt's HTTP server, which reads a whole body before
// its route sees the request: a request refused by its header block (WebRequestHeads) is
// answered here and the server never reads more of it. A child of the socket, made before the
// server connects to it, so its readyRead slot runs first.
class WebRequestGate final : public QObject {
 public:
  WebRequestGate(QTcpSocket& socket, QObject& parser, const WebAccessPolicy& access,
                 WebRequestHeads::Limits limits);

  // The socket's read buffer: one allowed request and the start of the next.
  [[nodiscard]] static qint64 readBufferBytes(const WebRequestHeads::Limits& limits);

 private:
  void inspect();
  void refuse(WebRequestHeads::Verdict verdict);
  void closeNow();

  QTcpSocket& socket;
  QObject& parser;
  WebRequestHeads heads;
  QTimer linger;
  bool refused = false;
};

// Web mode's listening socket: every connection it accepts gets its gate.
class WebListener final : public QTcpServer {
 public:
  // `parser`: the HTTP server that will read the accepted sockets.
  explicit WebListener(QObject& parser, WebRequestHeads::Limits limits = {});
  // Known once the port is: set before the first connection is taken.
  void setAccess(WebAccessPolicy policy) { access.emplace(std::move(policy)); }

 protected:
  void incomingConnection(qintptr descriptor) override;

 private:
  QObject& parser;
  WebRequestHeads::Limits limits;
  std::optional<WebAccessPolicy> access;
};

}  // namespace streamhop
