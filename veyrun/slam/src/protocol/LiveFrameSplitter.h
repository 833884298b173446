#pragma once

#include <vector>

#include <QByteArray>
#include <QByteArrayView>

#include "slam/src/protocol/SlamAlgData.h"

namespace veyrun {

// Cuts the relay's byte stream into `SlamAlgData` values. Frames may arrive split over any
// number of chunks and a chunk may hold many frames. Owned and used by one thread.
class LiveFrameSplitter {
 public:
  // The default cap: the largest buffer kept, and so the largest frame accepted (bytes).
  static constexpr qsizetype bufferCap = 10 * 1024 * 1024;

  // cap: the buffer cap (bytes); the fuzz target takes a small one to reach it quickly.
  explicit LiveFrameSplitter(qsizetype cap = bufferCap) : cap(cap) {}

  // Appends `chunk` and returns the frames it completed, in stream order. Frames that do
  // not decode (type code 5 or more) are logged and dropped; the frames after them are not.
  [[nodiscard]] std::vector<SlamAlgData> feed(QByteArrayView chunk);
  // Forgets a half-received frame: the next frame must start with the magic.
  void clear();

  [[nodiscard]] qsizetype bufferedBytes() const { return buffer.size(); }
  // Bytes dropped so far: garbage between frames, skipped false magics, overflow flushes
  // and frames that did not decode.
  [[nodiscard]] qint64 droppedBytes() const { return dropped; }

 private:
  qsizetype cap;
  QByteArray buffer;
  qint64 dropped = 0;
};

}  // namespace veyrun
