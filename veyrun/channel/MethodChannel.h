#pragma once

#include <functional>
#include <memory>
#include <string>

#include "channel/BinaryMessenger.h"
#include "channel/MethodCall.h"
#include "channel/MethodResult.h"

namespace veyrun {

// Gets each decoded call and owns its result object.
using MethodCallHandler =
    std::function<void(const MethodCall& call, std::unique_ptr<MethodResult> result)>;

// A named channel of method calls on a messenger, with the standard method
// codec. The installed handler stays with the messenger when this object goes.
class MethodChannel {
 public:
  MethodChannel(BinaryMessenger& messenger, std::string name)
      : messenger(messenger), name(std::move(name)) {}

  // A message that is not a method call is answered not implemented. A handler
  // that throws answers code "error" with the exception's text, unless it
  // answered already. An empty handler removes the channel's handler.
  void setMethodCallHandler(MethodCallHandler handler) const;

 private:
  BinaryMessenger& messenger;
  std::string name;
};

}  // namespace veyrun
