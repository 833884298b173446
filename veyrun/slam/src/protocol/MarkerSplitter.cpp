#include "slam/src/protocol/MarkerSplitter.h"

#include <algorithm>

#include <QLoggingCategory>

#include "slam/src/protocol/PayloadShape.h"

namespace veyrun {

namespace {

Q_LOGGING_CATEGORY(lcMarkers, "veyrun.live.markers")

constexpr QByteArrayView orvelMarker("#ORVEL#");
constexpr qsizetype markerBytes = orvelMarker.size();

}  // namespace

QByteArrayView MarkerSplitter::marker() {
  return orvelMarker;
}

MarkerSplitter::MarkerSplitter(SlamDataType kind, QString name, qsizetype cap)
    : kind(kind), name(std::move(name)), cap(cap) {}

std::vector<QByteArray> MarkerSplitter::feed(QByteArrayView chunk) {
  buffer.append(chunk);
  std::vector<QByteArray> payloads;
  qsizetype pos = 0;  // bytes before it are consumed; removed once, after the loop
  while (step(pos, payloads)) {
  }
  if (phase == Phase::seeking) {
    // Only a marker split at the end can still become one.
    const qsizetype keepFrom = std::max(pos, buffer.size() - (markerBytes - 1));
    drop(keepFrom - pos);
    pos = keepFrom;
  }
  buffer.remove(0, pos);
  searchFrom = std::max<qsizetype>(0, searchFrom - pos);
  if (buffer.size() > cap) dropOversized();
  return payloads;
}

bool MarkerSplitter::step(qsizetype& pos, std::vector<QByteArray>& payloads) {
  const QByteArrayView bytes(buffer);
  if (phase == Phase::open) {
    const qsizetype closing = bytes.indexOf(orvelMarker, std::max(pos + markerBytes, searchFrom));
    if (closing < 0) {
      // Only the bytes that arrive later can hold the closing marker, or finish one that
      // starts in the last few bytes.
      searchFrom = std::max(pos + markerBytes, buffer.size() - (markerBytes - 1));
      return false;
    }
    searchFrom = 0;
    const QByteArrayView payload = bytes.sliced(pos + markerBytes, closing - (pos + markerBytes));
    if (hasPayloadShape(kind, payload)) {
      payloads.push_back(payload.toByteArray());
      regainStep();
      // The closing marker's last byte may begin a marker that overlaps it.
      pos = closing + markerBytes - 1;
      phase = Phase::afterPayload;
      return true;
    }
    // A stray or embedded marker, or a lost one: the next marker opens a payload. It is at
    // the latest the closing one, and earlier when it overlaps the opening marker.
    const qsizetype next = bytes.indexOf(orvelMarker, pos + 1);
    loseStep(next - pos);
    pos = next;
    return true;
  }
  const qsizetype next = bytes.indexOf(orvelMarker, std::max(pos, searchFrom));
  if (next < 0) {
    searchFrom = std::max(pos, buffer.size() - (markerBytes - 1));
    return false;
  }
  searchFrom = 0;
  if (phase == Phase::afterPayload && next > pos + 1) {
    // In step the next opening marker follows the closing one at once.
    const QByteArrayView stretch = bytes.sliced(pos + 1, next - (pos + 1));
    if (hasPayloadShape(kind, stretch)) {
      // The marker between the previous payload and this one was lost.
      payloads.push_back(stretch.toByteArray());
      loseStep(0);
      regainStep();
      pos = next + markerBytes - 1;
      return true;
    }
    loseStep(stretch.size());
  } else if (phase == Phase::seeking) {
    drop(next - pos);
  }
  pos = next;
  phase = Phase::open;
  return true;
}

void MarkerSplitter::clear() {
  dropped += buffer.size();
  buffer.clear();
  phase = Phase::seeking;
  searchFrom = 0;
  inStep = true;
  lostBytes = 0;
}

void MarkerSplitter::drop(qsizetype bytes) {
  dropped += bytes;
  if (!inStep) lostBytes += bytes;
}

void MarkerSplitter::loseStep(qsizetype bytes) {
  inStep = false;
  drop(bytes);
}

void MarkerSplitter::regainStep() {
  if (inStep) return;
  inStep = true;
  ++resyncs;
  if (lostBytes == 0) {
    qCWarning(lcMarkers).noquote() << name << "stream back in step after a lost marker";
  } else {
    qCWarning(lcMarkers).noquote() << name << "stream back in step after dropping" << lostBytes
                                   << "bytes that were no payload of its kind";
  }
  lostBytes = 0;
}

void MarkerSplitter::dropOversized() {
  const qsizetype drop = buffer.size() - (markerBytes - 1);
  qCWarning(lcMarkers).noquote() << name << "payload passed" << cap
                                 << "bytes without its closing marker; dropped" << drop << "bytes";
  loseStep(drop);
  buffer.remove(0, drop);
  phase = Phase::seeking;
  searchFrom = 0;
}

}  // namespace veyrun
