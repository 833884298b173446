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
#include "common/webdav/ChunkedBody.h"
#include "common/webdav/DavError.h"
#include "common/webdav/DavProgress.h"

class QIODevice;

namespace veyrun {

// An answer's head, and its body when it was read.
struct DirectAnswer : AnswerHead {
  QByteArray body{};
};

// One request to a plain-HTTP server over a connection of its own, its body streamed from a
// device in large writes. The network manager hands an upload to its own thread in 16 KiB
// steps, one thread wake-up each way per step; this path writes from the caller's thread
// straight into the socket. The answer's head is read, and its body too when a cap is given:
// counted as its bytes arrive and refused at the cap before more is read, however the server
// times them. The connection is closed after the answer.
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
    // When set, the answer's body is read too, up to this many bytes; a larger one fails with
    // tooLarge. A 401 answer's body is never read.
    std::optional<qint64> maxAnswerBytes{};
    // When set, a 200 answer's body is written here as it arrives, whatever its size, and
    // another answer's body is not read; a failed write ends the request with a file error.
    QIODevice* sink = nullptr;
    // When set, a 200 answer's body larger than this fails with tooLarge before more is read.
    std::optional<qint64> maxSinkBytes{};
    DavProgress onAnswerProgress{};  // bytes of the body written to the sink, and its length
  };

  // The request target as the request line names it: the URL's path and query.
  [[nodiscard]] static QByteArray targetOf(const QUrl& url);

  // The answer (interim 1xx answers skipped); a network error when no answer came
  // (connection, time-out, unreadable answer), a file error when the body could not be read.
  [[nodiscard]] static QCoro::Task<DavResult<DirectAnswer>> send(Outgoing outgoing);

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
  void finish(DavResult<DirectAnswer> outcome);
  void finishTooLarge();
  [[nodiscard]] QByteArray headBytes() const;
  // Once the head is there: how its body ends, or the answer when it has none.
  void startBody(const AnswerHead& head);
  void takeBody(QByteArrayView bytes);
  // Keeps body bytes that need no decoding: into the sink, or into memory up to the cap.
  // False when the request ended on them.
  bool keep(QByteArrayView bytes);
  bool toSink(QByteArrayView bytes);
  void reportAnswer();

  enum class Framing { none, length, chunked, untilClose };

  Outgoing out;
  QTcpSocket socket;
  QTimer idle;
  QByteArray chunk;
  QByteArray received;
  std::optional<DirectAnswer> answer;
  Framing framing = Framing::none;
  qint64 bodyLeft = 0;
  qint64 bodyLength = -1;  // as announced
  qint64 sunk = 0;         // body bytes written to the sink
  qint64 sunkReported = -1;
  bool sinking = false;
  std::optional<ChunkedBody> chunked;
  qint64 headSize = 0;
  qint64 written = 0;  // bytes the socket passed on, head included
  qint64 queued = 0;   // body bytes handed to the socket
  qint64 reported = -1;
  QElapsedTimer sinceReport;
  QElapsedTimer sinceAnswerReport;
  std::optional<DavResult<DirectAnswer>> outcome;
};

}  // namespace veyrun
