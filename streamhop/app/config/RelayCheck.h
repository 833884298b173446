#pragma once

#include "app/config/Config.h"
#include "app/model/common/Result.h"

namespace streamhop {

// Whether the local relay can run with these settings: both connection types "tcp" or
// "udp", both destination addresses IPv4 literals (the relay never resolves names), the
// four ports 1-65535. The local address fields are not used and not checked. The error
// names the first bad setting by its "config.yaml" key, e.g. "relay.videoConnectionType".
[[nodiscard]] Result<void> CheckRelay(const Relay& relay);

}  // namespace streamhop
