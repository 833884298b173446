#pragma once

#include <memory>

#include "app/model/common/LocalRelay.h"
#include "app/model/common/ScannerLink.h"
#include "app/model/common/StatusReporter.h"
#include "app/model/common/WebServers.h"
#include "tool/logger/SecretMask.h"

namespace streamhop {

class Console;
class GlobalContext;

// What the two run modes start: the scanner link and the local relay (command mode), the
// HTTP and WebSocket servers (web mode), and the status reporter both use.
struct ModeServices {
  std::shared_ptr<ScannerLink> link;
  std::shared_ptr<LocalRelay> relay;
  std::shared_ptr<WebServers> web;
  StatusReporter reporter;
};

// The production services of command mode; texts they print or log pass mask.
[[nodiscard]] ModeServices makeModeServices(GlobalContext& context, Console& console,
                                            std::shared_ptr<const SecretMask> mask);
// Web mode's: the same link and relay, the HTTP and WebSocket servers, and the reporter
// that feeds the WebSocket. A link code set over HTTP becomes mask's code; settings are
// saved to configPath.
[[nodiscard]] ModeServices makeWebModeServices(GlobalContext& context, Console& console,
                                               std::shared_ptr<SecretMask> mask,
                                               const QString& configPath);

}  // namespace streamhop
