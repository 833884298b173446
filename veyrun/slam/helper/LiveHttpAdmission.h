#pragma once

#include <chrono>
#include <vector>

#include <QElapsedTimer>
#include <QHostAddress>

#include "slam/helper/LiveHttpLimits.h"

namespace veyrun {

class LiveHttpConnectionGuard;

// What the live-data servers hold together: their open connections, counted per server and
// per peer address, and the bodies being read, against one budget. Where a bound is reached,
// the peer that holds the most gives way to one that holds less, so one hostile host (or
// many) cannot keep a scanner out. UI thread only; outlives the guards it counts.
class LiveHttpAdmission {
 public:
  explicit LiveHttpAdmission(LiveHttpLimits limits) : limits(limits) {}
  LiveHttpAdmission(const LiveHttpAdmission&) = delete;
  LiveHttpAdmission& operator=(const LiveHttpAdmission&) = delete;

  // Whether a new connection from `peer` to the server on `serverPort` may be taken; a
  // connection of a peer holding more may be closed to make room.
  [[nodiscard]] bool makeRoom(const QHostAddress& peer, quint16 serverPort);
  void add(LiveHttpConnectionGuard& guard, const QHostAddress& peer, quint16 serverPort);
  // Raises what `guard` holds of the body budget to `bytes`; false when it cannot be had,
  // even from peers holding more.
  [[nodiscard]] bool reserve(LiveHttpConnectionGuard& guard, qint64 bytes);
  // Lowers what `guard` holds to `bytes` (its request was read).
  void lower(LiveHttpConnectionGuard& guard, qint64 bytes);
  // Forgets a guard; one not counted is ignored.
  void remove(LiveHttpConnectionGuard& guard);

  // One warning line for a refusal, at most one per few seconds with a count of the others.
  void noteRefusal(const QString& text);

  [[nodiscard]] const LiveHttpLimits& bounds() const { return limits; }

 private:
  struct Entry {
    LiveHttpConnectionGuard* guard;
    QHostAddress peer;
    quint16 serverPort;
    qint64 reserved = 0;
    quint64 order = 0;
  };

  [[nodiscard]] qint64 connectionsOf(const QHostAddress& peer, quint16 serverPort) const;
  [[nodiscard]] qint64 reservedBy(const QHostAddress& peer) const;
  Entry* find(const LiveHttpConnectionGuard& guard);

  LiveHttpLimits limits;
  std::vector<Entry> entries;
  qint64 reservedTotal = 0;
  quint64 nextOrder = 0;
  QElapsedTimer lastRefusalLine;
  int unloggedRefusals = 0;
};

}  // namespace veyrun
