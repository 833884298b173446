#pragma once

#include <QObject>
#include <QTimer>

#include "slam/helper/HttpRequestFraming.h"
#include "slam/helper/LiveHttpLimits.h"

class QTcpSocket;

namespace veyrun {

// Watches one connection of a live-data server ahead of Qt's request parser, which
// buffers a whole body before anyone sees the request. A request whose header block
// or body goes over the limits, or whose header block does not arrive in time, is
// answered here (431, 413, 400 or 408) and the parser never reads more of it; a
// connection that receives nothing for the idle time is closed.
//
// Made for each accepted socket before the server connects to it, so its readyRead
// slot runs first; a child of the socket. UI thread only.
class LiveHttpConnectionGuard final : public QObject {
 public:
  // `parser`: the object through which the HTTP server reads the socket.
  LiveHttpConnectionGuard(QTcpSocket& socket, QObject& parser, LiveHttpLimits limits);

  // The socket's read buffer that always holds one whole allowed request, and caps
  // what a connection can make the app hold.
  [[nodiscard]] static qint64 readBufferBytes(const LiveHttpLimits& limits);

 private:
  void inspect();
  // Gives the framing the `fresh` bytes at the front of the socket's buffer.
  void follow(qint64 fresh);
  void followHeaderDeadline();
  void refuse(int status, const char* reason, const QString& why);
  void closeNow();
  void shutDownSending();
  [[nodiscard]] QString peer() const;

  QTcpSocket& socket;
  QObject& parser;
  HttpRequestFraming framing;
  qint64 maxHeaderBytes;
  qint64 maxBodyBytes;
  qint64 completedSeen = 0;
  QTimer idle;
  QTimer headerDeadline;
  QTimer linger;
  bool refused = false;
};

}  // namespace veyrun
