/*
 * Offers a command to a fixed list of decoders in turn and hands back the first record or failure,
 * so the order of registration decides who answers a name that two decoders would take.
 */
#include "kavo/rtk/core/decoder/DecodeManager.h"

#include "kavo/rtk/core/RtkConsole.h"

namespace kavo {

const DecodeManager& DecodeManager::instance() {
  static const DecodeManager registry;
  return registry;
}

DecodeManager::DecodeManager() {
  decoders.push_back(std::make_unique<OrvelDecoder>());
  decoders.push_back(std::make_unique<GSVDecoder>());
  decoders.push_back(std::make_unique<GGADecoder>());
  decoders.push_back(std::make_unique<GSTDecoder>());
  decoders.push_back(std::make_unique<SatelliteInfoDecoder>());
}

DecodeResult<InfoPtr> DecodeManager::decode(const Command& command) const {
  for (const auto& decoder : decoders) {
    auto record = decoder->decode(command);
    // A failure ends the search just as a record does; only a successful null, meaning the name is
    // not handled, moves on to the next decoder.
    if (!record || *record) return record;
  }
  return InfoPtr{};
}

InfoPtr DecodeManager::tryDecode(const Command& command) const {
  auto record = decode(command);
  if (record) return *record;
  qCDebug(rtkConsole).noquote() << "unsupported info type:" + command.name +
                                       ",err:" + record.error().detail;
  return nullptr;
}

}  // namespace kavo
