#pragma once

#include <chrono>
#include <optional>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include "common/webdav/AnswerHead.h"
#include "common/webdav/DavError.h"
#include "common/webdav/DavProgress.h"

class QIODevice;

namespace veyrun {

// One request to a plain-HTTP server over a connection of its own, its body streamed from a
// device in large writes. The network manager hands an upload to its own thread in 16 KiB
// steps, one thread wake-up each way per step; this path writes from the caller's thread
// straight into the socket. Only the answer's head is read; the connection is closed after it.
class DirectRequest : public QObject {
  Q_OBJECT

 public:
  struct Outgoing {
    QUrl url{};
    QByteArray verb{};
    std::vector<std::pair<QByteArray, QByteArray>> headers{};
    QIODevice* body = nullptr;  // read from its current position
    qint64 bodySize = 0;
    DavProgress onProgress{};
    std::chrono::milliseconds transferTimeout{30000};
  };

  // The answer's head (interim 1xx answers skipped); a network error when no answer came
  // (connection, time-out, unreadable answer), a file error when the body could not be read.
  [[nodiscard]] static QCoro::Task<DavResult<AnswerHead>> send(Outgoing outgoing);

 signals:
  void finished();

 private:
  explicit DirectRequest(Outgoing outgoing);
  void start();
  void writeHead();
  void pump();
  void onWritten(qint64 bytes);
  void onReadable();
  void onSocketError();
  void report();
  void finish(DavResult<AnswerHead> outcome);
  [[nodiscard]] QByteArray headBytes() const;

  Outgoing out;
  QTcpSocket socket;
  QTimer idle;
  QByteArray chunk;
  QByteArray received;
  qint64 headSize = 0;
  qint64 written = 0;  // bytes the socket passed on, head included
  qint64 queued = 0;   // body bytes handed to the socket
  qint64 reported = -1;
  QElapsedTimer sinceReport;
  std::optional<DavResult<AnswerHead>> outcome;
};

}  // namespace veyrun
