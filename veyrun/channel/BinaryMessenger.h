#pragma once

#include <string>

#include "channel/BinaryReply.h"

namespace veyrun {

// Where channel handlers are installed: the host's registry, or a plug-in's
// view of it through the C interface.
class BinaryMessenger {
 public:
  virtual ~BinaryMessenger() = default;
  // Installs the handler of `channel`, replacing any other; an empty handler removes it.
  virtual void setMessageHandler(const std::string& channel, BinaryMessageHandler handler) = 0;
};

}  // namespace veyrun
