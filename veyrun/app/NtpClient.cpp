/*
 * Builds time requests, checks the replies and races several servers for the first usable answer.
 * Each socket's `connected` signal stamps the start and sends the request, and `readyRead` checks
 * what comes back against that same stamp. Answers and socket errors both end in `finish`, which
 * wakes the waiting coroutine through a timer. All of this runs on Qt signals, so the calling
 * thread needs a running event loop.
 */
#include "app/NtpClient.h"

#include <memory>

#include <QLoggingCategory>
#include <QNetworkDatagram>
#include <QTimer>
#include <QUdpSocket>
#include <QtEndian>

#include <qcoro/qcorosignal.h>

namespace veyrun {
namespace {

Q_LOGGING_CATEGORY(ntpLog, "veyrun.app.ntp")

constexpr int packetSize = 48;
constexpr quint64 unixToNtpSeconds = 2208988800ULL;  // 1900-01-01 to 1970-01-01
constexpr int modeServer = 4;

// Seconds since 1900 go in the upper 32 bits, the fraction of a second in the lower 32. For 1500
// ms the seconds are 1 + 2208988800 and the fraction is 500 * 2^32 / 1000 = 2^31.
quint64 toNtp(qint64 unixMs) {
  const quint64 seconds = static_cast<quint64>(unixMs / 1000) + unixToNtpSeconds;
  const quint64 fraction = (static_cast<quint64>(unixMs % 1000) << 32) / 1000;
  return (seconds << 32) | fraction;
}

// Both conversions round down, so a round trip can lose a millisecond: 1 ms becomes the fraction
// 4294967, which comes back as 0. Stamps are therefore matched in their raw 64-bit form, not in
// milliseconds.
qint64 fromNtp(quint64 ntp) {
  const auto seconds = static_cast<qint64>(ntp >> 32) - static_cast<qint64>(unixToNtpSeconds);
  const auto millis = static_cast<qint64>(((ntp & 0xFFFFFFFFULL) * 1000) >> 32);
  return seconds * 1000 + millis;
}

// Reads eight bytes without a bounds check, so the caller must have checked the packet's length
// first.
quint64 timestampAt(const QByteArray& packet, int offset) {
  return qFromBigEndian<quint64>(packet.constData() + offset);
}

}  // namespace

std::optional<NtpServer> NtpServer::parse(const QString& text) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  const int colon = trimmed.lastIndexOf(':');
  if (colon < 0) return NtpServer{trimmed, 123};
  bool ok = false;
  const uint port = trimmed.mid(colon + 1).toUInt(&ok);
  // "host:" fails because its port is empty, "host:0" and "host:70000" are out of range, and
  // ":123" has no host.
  if (!ok || port == 0 || port > 65535 || colon == 0) return std::nullopt;
  return NtpServer{trimmed.left(colon), static_cast<quint16>(port)};
}

// `offsetFrom` must later get the same `transmitMs`, or the echoed stamp won't match. Every field
// but the first byte and the stamp at bytes 40 to 47 stays zero.
QByteArray NtpClient::request(qint64 transmitMs) {
  QByteArray packet(packetSize, '\0');
  packet[0] = 0x23;  // leap 0, version 4, mode 3 (client)
  qToBigEndian<quint64>(toNtp(transmitMs), packet.data() + 40);
  return packet;
}

std::optional<qint64> NtpClient::offsetFrom(const QByteArray& reply, qint64 transmitMs,
                                            qint64 receiveMs) {
  if (reply.size() < packetSize) return std::nullopt;
  if ((static_cast<quint8>(reply[0]) & 0x7) != modeServer) return std::nullopt;
  const auto stratum = static_cast<quint8>(reply[1]);
  if (stratum == 0 || stratum > 15) return std::nullopt;  // kiss-of-death or unsynchronised
  // The server echoes our transmit stamp as its originate stamp; anything else
  // is not an answer to this request.
  if (timestampAt(reply, 24) != toNtp(transmitMs)) return std::nullopt;
  const quint64 transmit = timestampAt(reply, 40);
  // A zero stamp would convert to the year 1900 and give an absurd offset.
  if (transmit == 0) return std::nullopt;
  const qint64 t2 = fromNtp(timestampAt(reply, 32));
  const qint64 t3 = fromNtp(transmit);
  // Averaging the two differences cancels the travel time when both directions take equally long.
  // Sent at 1000, stamped 1550 by the server on arrival and departure, received at 1100: (550 +
  // 450) / 2 = 500 ms.
  return ((t2 - transmitMs) + (t3 - receiveMs)) / 2;
}

QCoro::Task<std::optional<QDateTime>> NtpClient::query(NtpServer server,
                                                       std::chrono::milliseconds timeout) {
  return firstAnswer({server.host + ':' + QString::number(server.port)}, timeout);
}

QCoro::Task<std::optional<QDateTime>> NtpClient::firstAnswer(QStringList servers,
                                                             std::chrono::milliseconds timeout) {
  // One query per server, all owned here: when the first good answer arrives,
  // or the time is up, leaving this scope closes every socket still waiting.
  struct Query {
    NtpServer server;
    QUdpSocket socket;
    QDateTime started;
    bool done = false;
  };
  // The handlers keep references to their query, so each one lives on the heap, where growth of
  // the vector can't move it.
  std::vector<std::unique_ptr<Query>> queries;
  for (const QString& text : servers) {
    if (auto server = NtpServer::parse(text)) {
      queries.push_back(std::make_unique<Query>());
      queries.back()->server = *server;
    }
  }
  if (queries.empty()) co_return std::nullopt;

  std::optional<QDateTime> answer;
  int open = static_cast<int>(queries.size());
  QTimer wake;  // fires at the deadline, or at once when the race is decided
  wake.setSingleShot(true);
  const auto finish = [&](Query& query, std::optional<QDateTime> time) {
    // Counts a query once, even if an error follows its answer; a second decrement of `open` would
    // end the race early.
    if (query.done) return;
    query.done = true;
    --open;
    if (time && !answer) answer = time;
    // Waking through the timer resumes the coroutine from the event loop, not from inside a
    // socket's own signal, so no socket is destroyed while it is still emitting.
    if (answer || open == 0) wake.start(0);
  };
  for (const auto& entry : queries) {
    Query& query = *entry;
    // A connected socket only receives datagrams from the server it asked.
    QObject::connect(&query.socket, &QUdpSocket::connected, [&query] {
      query.started = QDateTime::currentDateTime();
      query.socket.write(request(query.started.toMSecsSinceEpoch()));
    });
    QObject::connect(&query.socket, &QUdpSocket::readyRead, [&query, &finish] {
      // An unusable datagram doesn't finish the query; a later good one still counts until the
      // deadline.
      while (query.socket.hasPendingDatagrams()) {
        const QByteArray reply = query.socket.receiveDatagram().data();
        const qint64 receiveMs = QDateTime::currentMSecsSinceEpoch();
        if (query.started.isValid()) {
          if (const auto offset = offsetFrom(reply, query.started.toMSecsSinceEpoch(), receiveMs)) {
            finish(query, query.started.addMSecs(*offset));
            return;
          }
        }
        qCDebug(ntpLog) << "unusable reply from" << query.server.host << "of" << reply.size()
                        << "bytes";
      }
    });
    QObject::connect(&query.socket, &QUdpSocket::errorOccurred, [&query, &finish] {
      qCDebug(ntpLog) << "query of" << query.server.host << query.server.port
                      << "failed:" << query.socket.errorString();
      finish(query, std::nullopt);
    });
  }
  // The deadline must be set before connecting: a query that fails during `connectToHost` may
  // already restart the timer with 0, and setting the deadline afterwards would overwrite that.
  wake.start(timeout);
  for (const auto& query : queries)
    query->socket.connectToHost(query->server.host, query->server.port);
  // If every query has already failed there is nothing left to wait for.
  if (!answer && open > 0) co_await qCoro(&wake, &QTimer::timeout);
  // The sockets outlive the handlers' captures: no signal may reach them after this.
  for (const auto& query : queries) QObject::disconnect(&query->socket, nullptr, nullptr, nullptr);
  co_return answer;
}

}  // namespace veyrun
