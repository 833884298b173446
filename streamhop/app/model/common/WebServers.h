#pragma once

#include "app/model/common/StatusReporter.h"

namespace streamhop {

class GlobalContext;

// Web mode's HTTP interface and WebSocket status feed.
class WebServers {
 public:
  virtual ~WebServers() = default;
  // Starts both servers on threads of their own and returns.
  virtual void Start(GlobalContext& context) = 0;
};

}  // namespace streamhop
