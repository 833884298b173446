#include "slam/src/protocol/MarkerSplitter.h"

#include <algorithm>

#include <QLoggingCategory>

namespace veyrun {

namespace {

Q_LOGGING_CATEGORY(lcMarkers, "veyrun.live.markers")

constexpr QByteArrayView orvelMarker("#ORVEL#");
constexpr qsizetype markerBytes = orvelMarker.size();

}  // namespace

QByteArrayView MarkerSplitter::marker() {
  return orvelMarker;
}

MarkerSplitter::MarkerSplitter(QString name, qsizetype cap) : name(std::move(name)), cap(cap) {}

std::vector<QByteArray> MarkerSplitter::feed(QByteArrayView chunk) {
  buffer.append(chunk);
  std::vector<QByteArray> payloads;
  qsizetype start = 0;  // bytes before it are consumed; removed once, after the loop
  qsizetype searchFrom = closingSearchFrom;
  while (true) {
    const QByteArrayView pending = QByteArrayView(buffer);
    if (skippingToClosing) {
      const qsizetype closing = pending.indexOf(orvelMarker, start);
      if (closing < 0) break;
      dropped += closing + markerBytes - start;
      start = closing + markerBytes;
      skippingToClosing = false;
      continue;
    }
    const qsizetype opening = pending.indexOf(orvelMarker, start);
    if (opening < 0) break;
    dropped += opening - start;
    start = opening;
    const qsizetype closing =
        pending.indexOf(orvelMarker, std::max(opening + markerBytes, searchFrom));
    if (closing < 0) {
      // Only the bytes that arrive later can hold the closing marker, or finish one that
      // starts in the last few bytes.
      searchFrom = std::max(opening + markerBytes, buffer.size() - (markerBytes - 1));
      break;
    }
    const qsizetype payloadStart = opening + markerBytes;
    payloads.push_back(buffer.mid(payloadStart, closing - payloadStart));
    start = closing + markerBytes;
    searchFrom = 0;
  }
  const bool hasOpening = !skippingToClosing && buffer.size() - start >= markerBytes &&
                          QByteArrayView(buffer).sliced(start).startsWith(orvelMarker);
  if (!hasOpening) {
    // No marker is pending: only a marker split at the end can still become one.
    const qsizetype keepFrom = std::max(start, buffer.size() - (markerBytes - 1));
    dropped += keepFrom - start;
    start = keepFrom;
    searchFrom = 0;
  }
  buffer.remove(0, start);
  closingSearchFrom = hasOpening ? searchFrom - start : 0;
  if (buffer.size() > cap) dropOversized();
  return payloads;
}

void MarkerSplitter::clear() {
  dropped += buffer.size();
  buffer.clear();
  closingSearchFrom = 0;
  skippingToClosing = false;
}

void MarkerSplitter::dropOversized() {
  const qsizetype drop = buffer.size() - (markerBytes - 1);
  qCWarning(lcMarkers).noquote() << name << "payload passed" << cap
                                 << "bytes without its closing marker; dropped" << drop << "bytes";
  dropped += drop;
  buffer.remove(0, drop);
  closingSearchFrom = 0;
  skippingToClosing = true;
}

}  // namespace veyrun
