#pragma once

#include <functional>

namespace veyrun {
class ChannelRegistry;
}

namespace veyrun::work {

// The raw-data log switch of the status views turned to `enabled`: the log line, the host's
// own log switch on its platform channel, then `onLogChanged` when given.
void switchStatusLog(const ChannelRegistry& channels, bool enabled,
                     const std::function<void(bool)>& onLogChanged);

}  // namespace veyrun::work
