#pragma once

#include <functional>
#include <utility>

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

namespace veyrun {

// Decodes an HTTP/1.1 chunked body as its bytes arrive, in pieces of any size. The decoded
// bytes never grow past a cap: a body that would is refused before its bytes are kept. With a
// consumer, the decoded bytes go to it as they come instead, with no cap.
class ChunkedBody {
 public:
  enum class State { reading, done, tooLarge, malformed, refused };

  // Takes decoded bytes; false when it cannot, which ends the body as refused.
  using Consumer = std::function<bool(QByteArrayView)>;

  // A chunk-size or trailer line longer than this is malformed.
  static constexpr qsizetype maxLineBytes = 4096;

  explicit ChunkedBody(qint64 cap) : cap(cap) {}
  explicit ChunkedBody(Consumer consumer) : cap(-1), consumer(std::move(consumer)) {}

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

  // Whether size more decoded bytes would pass the cap.
  [[nodiscard]] bool overCap(qint64 size) const { return cap >= 0 && decoded.size() + size > cap; }

  qint64 cap;  // -1: none
  Consumer consumer;
  State current = State::reading;
  Step step = Step::size;
  QByteArray line;
  qint64 left = 0;
  QByteArray decoded;
};

}  // namespace veyrun
