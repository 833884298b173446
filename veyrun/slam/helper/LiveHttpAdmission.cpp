#include "slam/helper/LiveHttpAdmission.h"

#include <algorithm>

#include <QLoggingCategory>

#include "slam/helper/LiveHttpConnectionGuard.h"

namespace veyrun {
namespace {

Q_LOGGING_CATEGORY(lcLiveHttpAdmission, "veyrun.live.http")

// An attack refuses thousands of connections a second: the log gets a line now and then.
constexpr qint64 refusalLineIntervalMs = 5000;

}  // namespace

qint64 LiveHttpAdmission::connectionsOf(const QHostAddress& peer, quint16 serverPort) const {
  return std::count_if(entries.begin(), entries.end(), [&](const Entry& entry) {
    return entry.serverPort == serverPort && entry.peer == peer;
  });
}

qint64 LiveHttpAdmission::reservedBy(const QHostAddress& peer) const {
  qint64 total = 0;
  for (const Entry& entry : entries) {
    if (entry.peer == peer) total += entry.reserved;
  }
  return total;
}

LiveHttpAdmission::Entry* LiveHttpAdmission::find(const LiveHttpConnectionGuard& guard) {
  const auto found = std::find_if(entries.begin(), entries.end(),
                                  [&](const Entry& entry) { return entry.guard == &guard; });
  return found == entries.end() ? nullptr : &*found;
}

bool LiveHttpAdmission::makeRoom(const QHostAddress& peer, quint16 serverPort) {
  qint64 own = connectionsOf(peer, serverPort);
  if (own >= limits.maxConnectionsPerPeer) return false;
  for (;;) {
    const qint64 open = std::count_if(entries.begin(), entries.end(), [&](const Entry& entry) {
      return entry.serverPort == serverPort;
    });
    if (open < limits.maxConnections) return true;
    // A connection of the peer with the most, if that is more than the newcomer has: an idle
    // one before one amid a request, the oldest first.
    const Entry* victim = nullptr;
    qint64 victimCount = 0;
    bool victimBusy = false;
    for (const Entry& entry : entries) {
      if (entry.serverPort != serverPort) continue;
      const qint64 count = connectionsOf(entry.peer, serverPort);
      const bool busy = entry.guard->amidRequest();
      const bool better =
          count > victimCount || (count == victimCount && victim &&
                                  (victimBusy != busy ? victimBusy : entry.order < victim->order));
      if (better) {
        victim = &entry;
        victimCount = count;
        victimBusy = busy;
      }
    }
    // Where peers would only trade places, a request being read is not cut for a newcomer:
    // otherwise a crowd holding one connection each would keep cutting a scanner's posts.
    if (!victim || victimCount <= own || (victimBusy && victimCount == own + 1)) {
      // Otherwise the newcomer may replace an idle connection of its own peer (one whose
      // closing the server has not seen yet, say).
      const auto idle = std::find_if(entries.begin(), entries.end(), [&](const Entry& entry) {
        return entry.serverPort == serverPort && entry.peer == peer && !entry.guard->amidRequest();
      });
      if (idle == entries.end()) return false;
      victim = &*idle;
      --own;
    }
    LiveHttpConnectionGuard* guard = victim->guard;
    remove(*guard);
    guard->evict(QStringLiteral("to make room for %1").arg(peer.toString()));
  }
}

void LiveHttpAdmission::add(LiveHttpConnectionGuard& guard, const QHostAddress& peer,
                            quint16 serverPort) {
  entries.push_back(
      {.guard = &guard, .peer = peer, .serverPort = serverPort, .order = nextOrder++});
}

bool LiveHttpAdmission::reserve(LiveHttpConnectionGuard& guard, qint64 bytes) {
  Entry* self = find(guard);
  if (!self) return false;
  const qint64 more = bytes - self->reserved;
  if (more <= 0) return true;
  const QHostAddress peer = self->peer;
  const qint64 own = reservedBy(peer);
  while (reservedTotal + more > limits.maxBufferedBodyBytes) {
    // The largest body of the peer holding the most, if it would still hold more than this
    // peer after the reservation.
    QHostAddress richest;
    qint64 richestTotal = 0;
    for (const Entry& entry : entries) {
      if (entry.peer == peer || entry.reserved == 0) continue;
      if (const qint64 total = reservedBy(entry.peer); total > richestTotal) {
        richest = entry.peer;
        richestTotal = total;
      }
    }
    if (richestTotal <= own + more) return false;
    const auto victim =
        std::max_element(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
          return (a.peer == richest ? a.reserved : -1) < (b.peer == richest ? b.reserved : -1);
        });
    LiveHttpConnectionGuard* evicted = victim->guard;
    remove(*evicted);
    evicted->evict(QStringLiteral("to make room for a body from %1").arg(peer.toString()));
  }
  self = find(guard);
  if (!self) return false;
  self->reserved = bytes;
  reservedTotal += more;
  return true;
}

void LiveHttpAdmission::lower(LiveHttpConnectionGuard& guard, qint64 bytes) {
  Entry* self = find(guard);
  if (!self || bytes >= self->reserved) return;
  reservedTotal -= self->reserved - bytes;
  self->reserved = bytes;
}

void LiveHttpAdmission::remove(LiveHttpConnectionGuard& guard) {
  const auto found = std::find_if(entries.begin(), entries.end(),
                                  [&](const Entry& entry) { return entry.guard == &guard; });
  if (found == entries.end()) return;
  reservedTotal -= found->reserved;
  entries.erase(found);
}

void LiveHttpAdmission::noteRefusal(const QString& text) {
  if (lastRefusalLine.isValid() && lastRefusalLine.elapsed() < refusalLineIntervalMs) {
    ++unloggedRefusals;
    return;
  }
  const QString others =
      unloggedRefusals > 0
          ? QStringLiteral(" (and %1 more since the last line)").arg(unloggedRefusals)
          : QString();
  qCWarning(lcLiveHttpAdmission).noquote() << text + others;
  unloggedRefusals = 0;
  lastRefusalLine.start();
}

}  // namespace veyrun
