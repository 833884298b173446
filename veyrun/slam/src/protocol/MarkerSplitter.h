#pragma once

#include <vector>

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace veyrun {

// Cuts the payloads out of one scanner TCP data port's byte stream, where each payload is
// enclosed between two "#ORVEL#" markers. Payloads may arrive split over any number of
// chunks and a chunk may hold many. Owned and used by one thread.
class MarkerSplitter {
 public:
  // The default cap: the largest pending payload kept, markers included (bytes).
  static constexpr qsizetype bufferCap = 10 * 1024 * 1024;
  [[nodiscard]] static QByteArrayView marker();

  // name: the port's kind, for the log line of an overflow; cap: the pending payload's cap
  // (bytes), which the fuzz target takes small to reach it quickly.
  explicit MarkerSplitter(QString name = {}, qsizetype cap = bufferCap);

  // Appends `chunk` and returns the payloads it completed, in stream order; an empty payload
  // (two markers back to back) is returned as such. Bytes before an opening marker are dropped.
  [[nodiscard]] std::vector<QByteArray> feed(QByteArrayView chunk);

  // Forgets a half-received payload: the next bytes must start with an opening marker.
  void clear();

  [[nodiscard]] qsizetype bufferedBytes() const { return buffer.size(); }
  // Bytes dropped so far: garbage outside markers and payloads that passed the cap.
  [[nodiscard]] qint64 droppedBytes() const { return dropped; }

 private:
  // Drops a pending payload that passed the cap and skips to its closing marker.
  void dropOversized();

  QString name;
  qsizetype cap;
  QByteArray buffer;  // empty, a partial marker, or an opening marker and what followed it
  // Where the search for the pending payload's closing marker goes on.
  qsizetype closingSearchFrom = 0;
  // After an oversized payload was dropped, the next marker closes it.
  bool skippingToClosing = false;
  qint64 dropped = 0;
};

}  // namespace veyrun
