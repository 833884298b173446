#include "app/NtpClient.h"

#include <memory>

#include <QDeadlineTimer>
#include <QFuture>
#include <QLoggingCategory>
#include <QNetworkDatagram>
#include <QPromise>
#include <QUdpSocket>
#include <QtEndian>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcoronetwork.h>

namespace veyrun {
namespace {

Q_LOGGING_CATEGORY(ntpLog, "veyrun.app.ntp")

constexpr int packetSize = 48;
constexpr quint64 unixToNtpSeconds = 2208988800ULL;  // 1900-01-01 to 1970-01-01
constexpr int modeServer = 4;

quint64 toNtp(qint64 unixMs) {
  const quint64 seconds = static_cast<quint64>(unixMs / 1000) + unixToNtpSeconds;
  const quint64 fraction = (static_cast<quint64>(unixMs % 1000) << 32) / 1000;
  return (seconds << 32) | fraction;
}

qint64 fromNtp(quint64 ntp) {
  const auto seconds = static_cast<qint64>(ntp >> 32) - static_cast<qint64>(unixToNtpSeconds);
  const auto millis = static_cast<qint64>(((ntp & 0xFFFFFFFFULL) * 1000) >> 32);
  return seconds * 1000 + millis;
}

std::chrono::milliseconds remaining(const QDeadlineTimer& deadline) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(deadline.remainingTimeAsDuration());
}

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
  if (!ok || port == 0 || port > 65535 || colon == 0) return std::nullopt;
  return NtpServer{trimmed.left(colon), static_cast<quint16>(port)};
}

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
  if (transmit == 0) return std::nullopt;
  const qint64 t2 = fromNtp(timestampAt(reply, 32));
  const qint64 t3 = fromNtp(transmit);
  return ((t2 - transmitMs) + (t3 - receiveMs)) / 2;
}

QCoro::Task<std::optional<QDateTime>> NtpClient::query(NtpServer server,
                                                       std::chrono::milliseconds timeout) {
  const QDeadlineTimer deadline(timeout);
  QUdpSocket socket;
  // A connected socket only receives datagrams from the server it asked.
  socket.connectToHost(server.host, server.port);
  if (socket.state() != QAbstractSocket::ConnectedState &&
      !co_await qCoro(socket).waitForConnected(remaining(deadline))) {
    qCDebug(ntpLog) << "cannot reach" << server.host << server.port << socket.errorString();
    co_return std::nullopt;
  }
  const QDateTime started = QDateTime::currentDateTime();
  const qint64 transmitMs = started.toMSecsSinceEpoch();
  if (socket.write(request(transmitMs)) != packetSize) co_return std::nullopt;
  while (!deadline.hasExpired()) {
    if (!socket.hasPendingDatagrams() &&
        !co_await qCoro(socket).waitForReadyRead(remaining(deadline))) {
      break;
    }
    while (socket.hasPendingDatagrams()) {
      const QByteArray reply = socket.receiveDatagram().data();
      const qint64 receiveMs = QDateTime::currentMSecsSinceEpoch();
      if (const auto offset = offsetFrom(reply, transmitMs, receiveMs)) {
        co_return started.addMSecs(*offset);
      }
      qCDebug(ntpLog) << "unusable reply from" << server.host << "of" << reply.size() << "bytes";
    }
  }
  co_return std::nullopt;
}

QCoro::Task<std::optional<QDateTime>> NtpClient::firstAnswer(QStringList servers,
                                                             std::chrono::milliseconds timeout) {
  struct Race {
    QPromise<std::optional<QDateTime>> promise;
    int pending = 0;
    bool decided = false;
    void settle(std::optional<QDateTime> answer) {
      --pending;
      if (decided || (!answer && pending > 0)) return;
      decided = true;
      promise.addResult(answer);
      promise.finish();
    }
  };
  auto race = std::make_shared<Race>();
  race->promise.start();
  QFuture<std::optional<QDateTime>> answer = race->promise.future();
  std::vector<NtpServer> parsed;
  for (const QString& text : servers) {
    if (auto server = NtpServer::parse(text)) parsed.push_back(*server);
  }
  race->pending = static_cast<int>(parsed.size());
  if (parsed.empty()) co_return std::nullopt;
  for (const NtpServer& server : parsed) {
    query(server, timeout).then([race](std::optional<QDateTime> time) { race->settle(time); });
  }
  co_return co_await answer;
}

}  // namespace veyrun
