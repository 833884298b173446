#pragma once

#include <memory>

#include "slam/service/BaseInfo.h"
#include "slam/service/Command.h"
#include "utils/Result.h"

namespace veyrun {

enum class DecodeErrorCode { malformed, unsupported };

// Turns the sentences it knows into records.
class Decoder {
 public:
  using Outcome = Result<std::shared_ptr<const BaseInfo>, DecodeErrorCode>;

  virtual ~Decoder() = default;
  // A record, nullptr when the command is not this decoder's, or an error when it is but its
  // fields do not read.
  [[nodiscard]] virtual Outcome decode(const Command& command) const = 0;
};

}  // namespace veyrun
