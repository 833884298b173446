// The BLE sentence reader on any text, arriving in the chunks the input says (alternately
// read as Latin-1 and as UTF-8, so characters above 255 come too). The kept text never
// passes its bound, and a decoder's error never ends the reader.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "ChunkedInput.h"
#include "FuzzCheck.h"
#include "QuietMessages.h"
#include "slam/service/BaseRtkManager.h"

namespace {

// Offers nothing back for most sentences; a sentence without fields is an error, which
// takes the reader's failure path.
class BodylessIsAnError final : public veyrun::Decoder {
 public:
  Outcome decode(const veyrun::Command& command) const override {
    if (!command.body) return veyrun::failure(veyrun::DecodeErrorCode::malformed, command.name);
    return nullptr;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using veyrun::fuzz::check;
  veyrun::fuzz::quietMessages();
  veyrun::DecodeManager decoders;
  decoders.add(std::make_shared<BodylessIsAnError>());
  auto reader = std::make_unique<veyrun::BaseRtkManager>(decoders);
  veyrun::fuzz::ChunkedInput input(data, size);
  bool latin1 = true;
  while (const auto step = input.next()) {
    if (step->clear) {
      reader = std::make_unique<veyrun::BaseRtkManager>(decoders);
      continue;
    }
    const QString text = latin1 ? QString::fromLatin1(step->bytes) : QString::fromUtf8(step->bytes);
    latin1 = !latin1;
    check(reader->onReceivedData(text).empty());
    check(reader->buffer().size() <= veyrun::BaseRtkManager::bufferLimit);
  }
  return 0;
}
