#pragma once

#include "app/model/common/Result.h"
#include "app/model/common/StatusReporter.h"

namespace streamhop {

class GlobalContext;

// Web mode's HTTP interface and WebSocket status feed. Destroying it stops both servers,
// the link and the relay it started, and joins their threads.
class WebServers {
 public:
  virtual ~WebServers() = default;
  // Starts both servers on threads of their own and returns; the error when the HTTP
  // interface cannot listen, which ends the program with status 1.
  [[nodiscard]] virtual Result<void> Start(GlobalContext& context) = 0;
};

}  // namespace streamhop
