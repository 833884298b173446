// The BLE sentence reader on any text, arriving in the chunks the input says (alternately
// read as Latin-1 and as UTF-8, so characters above 255 come too). The kept text never
// passes its bound, a decoder's error never ends the reader, and while nothing was cut for
// the bound, the chunks offer as many sentences as the whole text in one piece.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "ChunkedInput.h"
#include "FuzzCheck.h"
#include "QuietMessages.h"
#include "slam/service/BaseRtkManager.h"

namespace {

// Records every command; a sentence without fields is an error, which takes the reader's
// failure path, and the others give nothing back.
class RecordingDecoder final : public veyrun::Decoder {
 public:
  Outcome decode(const veyrun::Command& command) const override {
    offered.push_back(command);
    if (!command.body) return veyrun::failure(veyrun::DecodeErrorCode::malformed, command.name);
    return nullptr;
  }

  mutable std::vector<veyrun::Command> offered;
};

struct Reader {
  Reader() {
    decoders.add(recorder);
    reader = std::make_unique<veyrun::BaseRtkManager>(decoders);
  }
  std::shared_ptr<RecordingDecoder> recorder = std::make_shared<RecordingDecoder>();
  veyrun::DecodeManager decoders;
  std::unique_ptr<veyrun::BaseRtkManager> reader;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using veyrun::fuzz::check;
  veyrun::fuzz::quietMessages();
  auto chunked = std::make_unique<Reader>();
  QString whole;
  bool cleared = false;
  veyrun::fuzz::ChunkedInput input(data, size);
  bool latin1 = true;
  while (const auto step = input.next()) {
    if (step->clear) {
      chunked = std::make_unique<Reader>();
      cleared = true;
      continue;
    }
    const QString text = latin1 ? QString::fromLatin1(step->bytes) : QString::fromUtf8(step->bytes);
    latin1 = !latin1;
    whole += text;
    check(chunked->reader->onReceivedData(text).empty());
    check(chunked->reader->buffer().size() <= veyrun::BaseRtkManager::bufferLimit);
  }
  if (!cleared && whole.size() <= veyrun::BaseRtkManager::bufferLimit) {
    Reader once;
    check(once.reader->onReceivedData(whole).empty());
    // The commands themselves may differ: a sentence seen whole takes the text after its
    // checksum up to the next "*" into its last field, one cut at its checksum does not.
    check(once.recorder->offered.size() == chunked->recorder->offered.size());
  }
  return 0;
}
