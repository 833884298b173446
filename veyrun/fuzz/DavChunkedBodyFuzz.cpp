// The listing's reading of a chunked answer body on any bytes, cut into any pieces: the cut
// changes neither the outcome nor the body, and the body never passes its cap.
#include <cstddef>
#include <cstdint>

#include <QByteArray>

#include "ChunkedInput.h"
#include "FuzzCheck.h"
#include "common/webdav/ChunkedBody.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using veyrun::ChunkedBody;
  using veyrun::fuzz::check;
  constexpr qint64 cap = 4096;
  ChunkedBody cut(cap);
  QByteArray whole;
  veyrun::fuzz::ChunkedInput steps(data, size);
  while (const auto step = steps.next()) {
    if (step->clear) continue;
    whole.append(step->bytes);
    (void)cut.feed(step->bytes);
  }
  ChunkedBody once(cap);
  (void)once.feed(whole);
  check(cut.state() == once.state());
  check(cut.body() == once.body());
  check(once.body().size() <= cap);
  return 0;
}
