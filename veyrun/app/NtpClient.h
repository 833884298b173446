#pragma once

#include <chrono>
#include <optional>

#include <QByteArray>
#include <QDateTime>
#include <QStringList>

#include <qcoro/qcorotask.h>

namespace veyrun {

// A server as "host" or "host:port" (port 123 when none is given).
struct NtpServer {
  QString host;
  quint16 port = 123;
  [[nodiscard]] static std::optional<NtpServer> parse(const QString& text);
};

// SNTP (RFC 4330) client queries over UDP.
class NtpClient {
 public:
  // The local time when the query started, corrected by the offset the server
  // reported; none on time-out, an unusable reply or a network failure.
  [[nodiscard]] static QCoro::Task<std::optional<QDateTime>> query(
      NtpServer server, std::chrono::milliseconds timeout);

  // Asks every server at once; the first good answer wins, none when all fail.
  [[nodiscard]] static QCoro::Task<std::optional<QDateTime>> firstAnswer(
      QStringList servers, std::chrono::milliseconds timeout);

  // The 48-byte client request, carrying `transmitMs` (Unix ms) as its transmit
  // time stamp.
  [[nodiscard]] static QByteArray request(qint64 transmitMs);
  // The clock offset in ms from a reply; none when the reply is short, not
  // from a server, a kiss-of-death, or does not answer our request.
  [[nodiscard]] static std::optional<qint64> offsetFrom(const QByteArray& reply, qint64 transmitMs,
                                                        qint64 receiveMs);
};

}  // namespace veyrun
