// The reading of a chunked answer body on any bytes, cut into any pieces: the cut changes
// neither the outcome nor the body, the body never passes its cap, and a download's consumer
// is handed the same bytes the capped reading keeps.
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
  QByteArray consumed;
  ChunkedBody streamed([&consumed](QByteArrayView bytes) {
    consumed.append(bytes);
    return true;
  });
  QByteArray whole;
  veyrun::fuzz::ChunkedInput steps(data, size);
  while (const auto step = steps.next()) {
    if (step->clear) continue;
    whole.append(step->bytes);
    (void)cut.feed(step->bytes);
    (void)streamed.feed(step->bytes);
  }
  ChunkedBody once(cap);
  (void)once.feed(whole);
  check(cut.state() == once.state());
  check(cut.body() == once.body());
  check(once.body().size() <= cap);
  check(streamed.body().isEmpty());
  if (once.state() != ChunkedBody::State::tooLarge) {
    check(streamed.state() == once.state());
    check(consumed == once.body());
  }
  return 0;
}
