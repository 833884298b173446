#pragma once

#include <netinet/in.h>
#include <sys/types.h>

#include <optional>

namespace streamhop {

enum class SocketKind { tcp, udp };

// Who owns the local end of a loopback peer, as the kernel lists its sockets in /proc/net
// (IPv4 and v4-mapped IPv6). The local sides serve only the relay's own user: another user's
// process on this host must neither read the scanner's stream nor write to the scanner.
class LocalPeerOwner {
 public:
  // The user of the socket bound to `peer`; for TCP the one connected to `ours` as well. None
  // when no such socket is listed (it went meanwhile, or the peer is not on this host).
  [[nodiscard]] static std::optional<uid_t> ownerOf(SocketKind kind, const sockaddr_in& peer,
                                                    const sockaddr_in& ours);
  // The peer is on loopback and its socket is this process's user's.
  [[nodiscard]] static bool isOwnUser(SocketKind kind, const sockaddr_in& peer,
                                      const sockaddr_in& ours);
};

}  // namespace streamhop
