#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <stop_token>

#include <QString>

#include "app/config/Config.h"
#include "app/connection/Connection.h"
#include "app/model/common/Result.h"
#include "app/model/common/StatusReporter.h"
#include "tool/logger/Console.h"

namespace streamhop {

// The two local sides once both are open.
struct OpenedSides {
  std::shared_ptr<Connection> video;
  std::shared_ptr<Connection> data;
};

// A connection type that is neither "tcp" nor "udp": the relay cannot go on.
// Stopped: the relay is ending.
enum class SideTypeError { UnknownVideoType, UnknownProtocolType, Stopped };

// Opens the video side, then the data side, on 127.0.0.1, retrying until both are open.
class RelaySides {
 public:
  // Told the data side's port once it listens, when the settings ask for port 0.
  using DataPortHandler = std::function<void(quint16 port)>;

  RelaySides(Console& console, StatusReporter reporter, std::chrono::milliseconds retryWait,
             DataPortHandler onDataPort = {});

  // A failed video side reports code 6, a failed data side code 7 (and the video side is
  // closed); both retry after retryWait. Only an unknown type, or stop, returns an error.
  [[nodiscard]] Result<OpenedSides, SideTypeError> Open(const Relay& settings,
                                                        const std::stop_token& stop = {});

  // An endpoint of the given type on 127.0.0.1, not opened; null for an unknown type.
  [[nodiscard]] std::shared_ptr<Connection> makeSide(const QString& type, int port,
                                                     const DataPortHandler& onPort) const;

 private:
  Console& console;
  StatusReporter reporter;
  const std::chrono::milliseconds retryWait;
  DataPortHandler onDataPort;
};

// GetTcpConn and GetUdpConn of the relay: endpoints that are not opened yet.
[[nodiscard]] std::shared_ptr<Connection> GetTcpConn(const QString& address, int port,
                                                     Console& console);
[[nodiscard]] std::shared_ptr<Connection> GetUdpConn(const QString& address, int port);

}  // namespace streamhop
