#pragma once

#include "app/global/GlobalContext.h"
#include "app/model/common/LocalRelay.h"
#include "tool/logger/Console.h"

namespace streamhop {

// The relay's local side: opens the video and data sides, starts the data pumps and then
// keeps the calling thread in the video forwarder.
class LocalRelayRunner : public LocalRelay {
 public:
  LocalRelayRunner(GlobalContext& context, Console& console);

  // Never returns. An unknown connection type ends the program with status 1.
  [[noreturn]] void Run(SendFunction send, StatusReporter reporter, const Relay& settings) override;

 private:
  GlobalContext& context;
  Console& console;
};

}  // namespace streamhop
