#pragma once

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QTcpServer>

#include "HttpConnection.h"

namespace veyrun::emulator {

// The HTTP service of the emulated scanner on one address and port.
class HttpListener : public QObject {
  Q_OBJECT

 public:
  HttpListener(HttpServices services, QObject* parent = nullptr);

  // Port 0 picks a free one; false with the reason in `errorString` when binding fails.
  [[nodiscard]] bool listen(const QHostAddress& address, quint16 port);
  [[nodiscard]] quint16 port() const { return server.serverPort(); }
  [[nodiscard]] QString errorString() const { return server.errorString(); }
  // Stops listening and drops the open connections, as a scanner that goes away.
  void close();

 private:
  void onNewConnection();

  HttpServices services;
  QTcpServer server;
};

}  // namespace veyrun::emulator
