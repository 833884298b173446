// The relay stream's frame splitter on any bytes, arriving in the chunks the input says, with
// each frame read as the data worker reads it. Every byte fed is accounted for, and nothing
// the splitter holds or hands out passes its cap.
#include <cstddef>
#include <cstdint>

#include "ChunkedInput.h"
#include "FuzzCheck.h"
#include "QuietMessages.h"
#include "slam/src/protocol/LiveFrameSplitter.h"

namespace {

// Magic, type and length before the payload, the trailing field after it.
constexpr qint64 frameOverhead = 16;
// The cap is small, so frames past it and the overflow flush are reached from short inputs.
constexpr qsizetype cap = 1024;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using veyrun::LiveFrameSplitter;
  using veyrun::fuzz::check;
  veyrun::fuzz::quietMessages();
  LiveFrameSplitter splitter(cap);
  veyrun::fuzz::ChunkedInput input(data, size);
  qint64 fed = 0;
  qint64 framed = 0;
  qint64 cleared = 0;
  qint64 dropped = 0;
  while (const auto step = input.next()) {
    if (step->clear) {
      cleared += splitter.bufferedBytes();
      splitter.clear();
      check(splitter.bufferedBytes() == 0);
      continue;
    }
    fed += step->bytes.size();
    for (const veyrun::SlamAlgData& frame : splitter.feed(step->bytes)) {
      check(frame.data.size() + frameOverhead <= cap);
      framed += frame.data.size() + frameOverhead;
      (void)frame.jsonText();
      (void)frame.toString();
    }
    check(splitter.bufferedBytes() <= cap);
    check(splitter.droppedBytes() >= dropped);
    dropped = splitter.droppedBytes();
    check(fed == framed + dropped + cleared + splitter.bufferedBytes());
  }
  return 0;
}
