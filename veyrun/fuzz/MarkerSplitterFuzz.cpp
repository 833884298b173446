// The TCP data ports' marker splitter on any bytes, arriving in the chunks the input says.
// A payload never holds a marker, every byte fed is accounted for, and the pending payload
// never passes its cap.
#include <cstddef>
#include <cstdint>

#include "ChunkedInput.h"
#include "FuzzCheck.h"
#include "QuietMessages.h"
#include "slam/src/protocol/MarkerSplitter.h"

namespace {

// The cap is small, so an oversized payload is reached from short inputs.
constexpr qsizetype cap = 1024;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using veyrun::MarkerSplitter;
  using veyrun::fuzz::check;
  veyrun::fuzz::quietMessages();
  MarkerSplitter splitter(QStringLiteral("pointCloud"), cap);
  const qint64 markers = 2 * MarkerSplitter::marker().size();
  veyrun::fuzz::ChunkedInput input(data, size);
  qint64 fed = 0;
  qint64 enclosed = 0;
  qint64 dropped = 0;
  while (const auto step = input.next()) {
    if (step->clear) {
      splitter.clear();
      check(splitter.bufferedBytes() == 0);
    } else {
      fed += step->bytes.size();
      for (const QByteArray& payload : splitter.feed(step->bytes)) {
        check(!payload.contains(MarkerSplitter::marker()));
        enclosed += payload.size() + markers;
      }
    }
    check(splitter.bufferedBytes() <= cap);
    check(splitter.droppedBytes() >= dropped);
    dropped = splitter.droppedBytes();
    check(fed == enclosed + dropped + splitter.bufferedBytes());
  }
  return 0;
}
