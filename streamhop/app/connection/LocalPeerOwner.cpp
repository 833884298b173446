/*
 * Finds the user who owns the other end of a local connection by searching the kernel's socket
 * tables under /proc/net. Each row's two addresses become Endpoints, which are compared with the
 * given socket addresses, and the uid column of the matching row is the answer. isOwnUser builds
 * on this and says no whenever the owner cannot be found.
 */
#include "app/connection/LocalPeerOwner.h"

#include <unistd.h>

#include <QFile>
#include <QList>

namespace streamhop {
namespace {

struct Endpoint {
  quint32 address = 0;  // as the kernel stores it (network order), read as a native word
  quint16 port = 0;
};

// "0100007F:1F90", or the 32-digit IPv6 form, of which only v4-mapped addresses count.
std::optional<Endpoint> parseEndpoint(const QByteArray& text) {
  const qsizetype colon = text.indexOf(':');
  if (colon < 0) return std::nullopt;
  const QByteArray address = text.left(colon);
  bool portOk = false;
  // The port is printed as an ordinary hexadecimal number: 1F90 is 8080.
  const quint16 port = static_cast<quint16>(text.mid(colon + 1).toUInt(&portOk, 16));
  if (!portOk) return std::nullopt;
  bool ok = false;
  if (address.size() == 8) {
    const quint32 value = address.toUInt(&ok, 16);
    if (!ok) return std::nullopt;
    return Endpoint{value, port};
  }
  if (address.size() == 32) {
    const QByteArray prefix = address.left(24);
    // The address is printed as four native 32-bit words, so the bytes 00 00 FF FF of a v4-mapped
    // address appear as FFFF0000 on a little-endian machine.
    if (prefix == "0000000000000000FFFF0000") {
      const quint32 value = address.mid(24).toUInt(&ok, 16);
      if (ok) return Endpoint{value, port};
    }
    // A failed conversion also yields 0, so ok is checked after it.
    if (prefix == "000000000000000000000000" && address.mid(24).toUInt(&ok, 16) == 0 && ok)
      return Endpoint{0, port};  // "::", bound to every address
  }
  return std::nullopt;
}

bool same(const Endpoint& endpoint, const sockaddr_in& address) {
  // The address is compared in network order as stored, while the table's port is already in host
  // order, so only the port is converted.
  return endpoint.address == address.sin_addr.s_addr && endpoint.port == ntohs(address.sin_port);
}

std::optional<uid_t> ownerIn(const char* path, SocketKind kind, const sockaddr_in& peer,
                             const sockaddr_in& ours) {
  QFile table(QString::fromLatin1(path));
  if (!table.open(QIODevice::ReadOnly)) return std::nullopt;
  const QList<QByteArray> lines = table.readAll().split('\n');
  // Row 0 is the heading.
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QList<QByteArray> fields = lines[i].simplified().split(' ');
    // sl local rem st queues timer retransmits uid ...
    if (fields.size() < 8) continue;
    const auto local = parseEndpoint(fields[1]);
    const auto remote = parseEndpoint(fields[2]);
    if (!local || !remote) continue;
    bool matches = false;
    if (kind == SocketKind::tcp) {
      // The peer's own row has the peer as local and us as remote. Our end of the connection is
      // listed the other way round and must not match, as it would give our own uid.
      matches = same(*local, peer) && same(*remote, ours);
    } else {
      // A datagram's source is the sender's bound port, on its address or on every address.
      matches = local->port == ntohs(peer.sin_port) &&
                (local->address == peer.sin_addr.s_addr || local->address == 0);
    }
    if (!matches) continue;
    bool ok = false;
    const uint uid = fields[7].toUInt(&ok);
    if (ok) return static_cast<uid_t>(uid);
  }
  return std::nullopt;
}

bool isLoopback(const sockaddr_in& address) {
  return (ntohl(address.sin_addr.s_addr) >> 24) == 127;
}

}  // namespace

std::optional<uid_t> LocalPeerOwner::ownerOf(SocketKind kind, const sockaddr_in& peer,
                                             const sockaddr_in& ours) {
  const bool tcp = kind == SocketKind::tcp;
  // A socket opened as IPv6 is listed only in the second table, even when it talks IPv4.
  if (auto owner = ownerIn(tcp ? "/proc/net/tcp" : "/proc/net/udp", kind, peer, ours)) return owner;
  return ownerIn(tcp ? "/proc/net/tcp6" : "/proc/net/udp6", kind, peer, ours);
}

bool LocalPeerOwner::isOwnUser(SocketKind kind, const sockaddr_in& peer, const sockaddr_in& ours) {
  if (!isLoopback(peer)) return false;
  const std::optional<uid_t> owner = ownerOf(kind, peer, ours);
  // No matching row or an unreadable table leaves owner empty, and the answer is then false.
  return owner && *owner == ::geteuid();
}

}  // namespace streamhop
