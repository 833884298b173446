#pragma once

#include <memory>
#include <vector>

#include "kavo/rtk/core/Command.h"
#include "kavo/rtk/core/decoder/Decoder.h"
#include "kavo/rtk/core/model/BaseInfo.h"

namespace kavo {

// The one decoder registry of the process: the module's receiver API and the app's scanner
// datagram link decode through the same immutable instance.
class DecodeManager {
 public:
  [[nodiscard]] static const DecodeManager& instance();

  // The record of the first decoder, in registry order, that makes one; null when no
  // decoder handles the name.
  [[nodiscard]] DecodeResult<InfoPtr> decode(const Command& command) const;
  // decode with its failure turned into null and one console line.
  [[nodiscard]] InfoPtr tryDecode(const Command& command) const;

 private:
  DecodeManager();
  std::vector<std::unique_ptr<const Decoder>> decoders;
};

}  // namespace kavo
