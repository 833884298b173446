#pragma once

#include <utility>

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

namespace veyrun {

// Decodes an HTTP/1.1 chunked body as its bytes arrive, in pieces of any size. The decoded
// bytes never grow past a cap: a body that would is refused before its bytes are kept.
class ChunkedBody {
 public:
  enum class State { reading, done, tooLarge, malformed };

  // A chunk-size or trailer line longer than this is malformed.
  static constexpr qsizetype maxLineBytes = 4096;

  explicit ChunkedBody(qint64 cap) : cap(cap) {}

  // Decodes what arrived; the state after it. Bytes after the end are ignored.
  State feed(QByteArrayView bytes);
  [[nodiscard]] State state() const { return current; }
  [[nodiscard]] const QByteArray& body() const { return decoded; }
  [[nodiscard]] QByteArray takeBody() { return std::move(decoded); }

 private:
  enum class Step { size, data, dataEnd, trailer };

  // One whole line (without its line break) in the size or trailer step.
  void takeLine(QByteArrayView text);
  void takeSizeLine(QByteArrayView text);

  qint64 cap;
  State current = State::reading;
  Step step = Step::size;
  QByteArray line;
  qint64 left = 0;
  QByteArray decoded;
};

}  // namespace veyrun
