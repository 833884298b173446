#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

namespace kavo {

// Cuts the receiver's text stream into pieces that start at "$" or "#" and carry a valid
// checksum. Between chunks it keeps only the piece still arriving (or what followed the last
// checksum), at most `cap` characters: past that the oldest text goes, down to half the cap.
// Each chunk's work is linear in the chunk, whatever the buffer holds. UI thread only.
class ReceiveAssembly {
 public:
  static constexpr qsizetype defaultCap = 64 * 1024;

  explicit ReceiveAssembly(qsizetype cap = defaultCap) : cap(cap) {}

  // Appends the chunk and gives the pieces it completed that pass their checksum, in order.
  [[nodiscard]] QStringList feed(QStringView chunk);
  void clear() { buffer.clear(); }
  [[nodiscard]] const QString& pending() const { return buffer; }
  [[nodiscard]] qsizetype capacity() const { return cap; }

 private:
  void keepWithinCap();

  qsizetype cap;
  QString buffer;
  bool overflowReported = false;
};

}  // namespace kavo
