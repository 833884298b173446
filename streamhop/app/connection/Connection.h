#pragma once

#include <QByteArray>
#include <QString>

#include "app/model/common/Result.h"

namespace streamhop {

// One local endpoint toward the app (TCP or UDP on 127.0.0.1). Read is called by one
// thread and WriteTo by another at the same time; StartConnect replaces what they use.
class Connection {
 public:
  // The most one Read returns (and the size a longer datagram is cut to).
  static constexpr qsizetype readLimit = 10240;

  virtual ~Connection() = default;

  [[nodiscard]] virtual Result<void> Close() = 0;
  // Closes the endpoint for good: a Read or a StartConnect waiting for a client returns, and
  // every later StartConnect fails. Any thread may call it.
  virtual void Shut() = 0;
  // One read of at most readLimit bytes; empty without an error when there is nothing to
  // read from (no client yet, or the socket was replaced meanwhile).
  [[nodiscard]] virtual Result<QByteArray> Read() = 0;
  // Opens the endpoint anew (TCP: waits for the next client).
  [[nodiscard]] virtual Result<void> StartConnect() = 0;
  [[nodiscard]] virtual Result<void> Write(const QByteArray& bytes) = 0;
  [[nodiscard]] virtual Result<void> WriteTo(const QByteArray& bytes, const QString& address,
                                             int port) = 0;
};

}  // namespace streamhop
