// A datagram answering the clock query, and a time server as the settings name it. A reply is
// taken only when it echoes the query's own transmit stamp and comes from a synchronised server;
// a server text reads back the same from its host and port.
#include <cstddef>
#include <cstdint>

#include <QByteArray>
#include <QString>

#include "FuzzCheck.h"
#include "app/NtpClient.h"

namespace {

using veyrun::fuzz::check;

void checkReply(const QByteArray& input) {
  if (input.size() < 6) return;
  // A query sent between 1970 and about 2004 plus the input's spread, received up to 65 s later.
  qint64 transmitMs = 0;
  for (int i = 0; i < 5; ++i) transmitMs = (transmitMs << 8) | static_cast<quint8>(input[i]);
  const qint64 receiveMs = transmitMs + static_cast<quint8>(input[5]) * 256;
  QByteArray reply = input.mid(6);
  check(reply.size() >= 48 || !veyrun::NtpClient::offsetFrom(reply, transmitMs, receiveMs));
  if (reply.size() < 48) return;
  const QByteArray request = veyrun::NtpClient::request(transmitMs);
  const bool echoes = reply.mid(24, 8) == request.mid(40, 8);
  if (!echoes) check(!veyrun::NtpClient::offsetFrom(reply, transmitMs, receiveMs));
  // The same reply answering this very query.
  reply.replace(24, 8, request.mid(40, 8));
  const auto offset = veyrun::NtpClient::offsetFrom(reply, transmitMs, receiveMs);
  const int mode = static_cast<quint8>(reply[0]) & 0x7;
  const int stratum = static_cast<quint8>(reply[1]);
  const bool sent = reply.mid(40, 8) != QByteArray(8, '\0');
  check(offset.has_value() == (mode == 4 && stratum >= 1 && stratum <= 15 && sent));
}

void checkServer(const QByteArray& input) {
  const auto server = veyrun::NtpServer::parse(QString::fromUtf8(input));
  if (!server) return;
  check(!server->host.isEmpty() && server->port != 0);
  const auto again = veyrun::NtpServer::parse(server->host + ':' + QString::number(server->port));
  check(again && again->host == server->host && again->port == server->port);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
  checkReply(input);
  checkServer(input);
  return 0;
}
