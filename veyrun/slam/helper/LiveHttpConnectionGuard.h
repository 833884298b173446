#pragma once

#include <QObject>
#include <QTimer>

#include "slam/helper/HttpRequestFraming.h"
#include "slam/helper/LiveHttpAdmission.h"
#include "slam/helper/LiveHttpLimits.h"

class QTcpSocket;

namespace veyrun {

// Watches one connection of a live-data server ahead of Qt's request parser, which
// buffers a whole body before anyone sees the request. A request whose header block
// or body goes over the limits, or whose header block or whole request does not arrive
// in time, is answered here (431, 413, 400 or 408), as is one whose body does not fit in
// the servers' budget (503), and the parser never reads more of it; a connection that
// receives nothing for the idle time is closed.
//
// Made for each accepted socket before the server connects to it, so its readyRead
// slot runs first; a child of the socket. UI thread only.
class LiveHttpConnectionGuard final : public QObject {
 public:
  // `parser`: the object through which the HTTP server reads the socket.
  // Counted by `admission` while it lives.
  LiveHttpConnectionGuard(QTcpSocket& socket, QObject& parser, LiveHttpAdmission& admission);
  ~LiveHttpConnectionGuard() override;

  // Closes the connection at once for another peer's sake, with 503 when a request was
  // under way.
  void evict(const QString& why);
  // Whether a request of this connection is being read (bytes of it arrived, unanswered).
  [[nodiscard]] bool amidRequest() const;
  // The whole answer of a refusal, which closes the connection.
  [[nodiscard]] static QByteArray refusalAnswer(int status, const char* reason);

  // The socket's read buffer that always holds one whole allowed request, and caps
  // what a connection can make the app hold.
  [[nodiscard]] static qint64 readBufferBytes(const LiveHttpLimits& limits);

 private:
  void inspect();
  // Gives the framing the `fresh` bytes at the front of the socket's buffer.
  void follow(qint64 fresh);
  void followDeadlines();
  // Holds the body the current request announced against the servers' budget.
  [[nodiscard]] bool holdBody();
  void refuse(int status, const char* reason, const QString& why);
  void closeNow();
  void shutDownSending();
  [[nodiscard]] QString peer() const;

  QTcpSocket& socket;
  QObject& parser;
  LiveHttpAdmission& admission;
  HttpRequestFraming framing;
  qint64 maxHeaderBytes;
  qint64 maxBodyBytes;
  qint64 completedSeen = 0;
  QTimer idle;
  QTimer headerDeadline;
  QTimer requestDeadline;
  QTimer linger;
  bool refused = false;
};

}  // namespace veyrun
