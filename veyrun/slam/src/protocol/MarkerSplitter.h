#pragma once

#include <vector>

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include "slam/src/protocol/SlamDataType.h"

namespace veyrun {

// Cuts the payloads out of one scanner TCP data port's byte stream, where each payload is
// enclosed between two "#ORVEL#" markers. Payloads may arrive split over any number of
// chunks and a chunk may hold many. A payload must have its kind's shape: what lies between
// two markers and has not is dropped, and its closing marker (or an earlier one) opens the
// next payload, so a stray, lost or embedded marker costs the payloads it touches and no
// more. Owned and used by one thread.
class MarkerSplitter {
 public:
  // The default cap: the largest pending payload kept, markers included (bytes).
  static constexpr qsizetype bufferCap = 10 * 1024 * 1024;
  [[nodiscard]] static QByteArrayView marker();

  // kind: what the port's payloads are; name: the port's kind, for the log lines; cap: the
  // pending payload's cap (bytes), which the fuzz target takes small to reach it quickly.
  explicit MarkerSplitter(SlamDataType kind, QString name = {}, qsizetype cap = bufferCap);

  // Appends `chunk` and returns the payloads it completed, in stream order. Bytes before an
  // opening marker are dropped; bytes between a payload's closing marker and the next marker
  // are kept as a payload when they have its shape (the marker between them was lost).
  [[nodiscard]] std::vector<QByteArray> feed(QByteArrayView chunk);

  // Forgets a half-received payload: the next bytes must start with an opening marker.
  void clear();

  [[nodiscard]] qsizetype bufferedBytes() const { return buffer.size(); }
  // Bytes dropped so far: garbage outside markers, what did not have a payload's shape
  // (with its opening marker), and payloads that passed the cap.
  [[nodiscard]] qint64 droppedBytes() const { return dropped; }
  // How often the stream got back in step after losing it.
  [[nodiscard]] qint64 resynchronisations() const { return resyncs; }

 private:
  enum class Phase {
    seeking,       // no marker yet, or after a clear or an oversized payload
    open,          // the buffer starts with an opening marker
    afterPayload,  // the buffer starts with the last byte of a payload's closing marker
  };

  // Takes one step on the buffer from `pos`; false when more bytes are needed.
  bool step(qsizetype& pos, std::vector<QByteArray>& payloads);
  void drop(qsizetype bytes);
  void loseStep(qsizetype bytes);
  void regainStep();
  void dropOversized();

  SlamDataType kind;
  QString name;
  qsizetype cap;
  QByteArray buffer;
  Phase phase = Phase::seeking;
  // Where the search for the next marker goes on (no marker starts before it).
  qsizetype searchFrom = 0;
  qint64 dropped = 0;
  qint64 resyncs = 0;
  bool inStep = true;
  qint64 lostBytes = 0;  // dropped since the stream lost its step
};

}  // namespace veyrun
