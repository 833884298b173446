#pragma once

#include <QString>

namespace veyrun {

class SlamRpc;

// The device manager's pool of JSON-RPC links, one per host, as a device sees it. A link is
// shared by every device on its host, so a device hands a link back instead of closing it;
// the pool disconnects a link when its last user has handed it back. UI thread only.
class SlamRpcPool {
 public:
  virtual ~SlamRpcPool() = default;
  // The pool's link of `host` (made on first use), counted as one more user. The pool owns it.
  [[nodiscard]] virtual SlamRpc& obtainRpc(const QString& host, int port) = 0;
  // One user of `link` leaves.
  virtual void releaseRpc(SlamRpc& link) = 0;
};

}  // namespace veyrun
