#pragma once

#include "slam/src/protocol/BaseSlamRpc.h"

namespace veyrun {

// The JSON-RPC link of one scanner. No API request travels over it.
class SlamRpc : public BaseSlamRpc {
  Q_OBJECT

 public:
  using BaseSlamRpc::BaseSlamRpc;
};

}  // namespace veyrun
