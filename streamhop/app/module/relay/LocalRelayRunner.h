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

  // Returns once stop is requested, or at once on an unknown connection type (logged
  // and written to standard error).
  RelayEnd Run(SendFunction send, StatusReporter reporter, const Relay& settings,
               std::stop_token stop) override;

 private:
  GlobalContext& context;
  Console& console;
};

}  // namespace streamhop
