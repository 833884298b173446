#pragma once

#include <functional>

class QQmlContext;

namespace veyrun {

class CloudEnginManager;
class Navigator;
class RtkManager;
class TimerSource;

// The route "/settings" (and the RTK data page, over the run's scanner datagram link `rtk`) on
// the app's services: the registry, dialog queue, toasts, the run's `timers`, the known-device
// store, the connection controller's Wi-Fi name, the firmware repository and the app's one
// viewer facade (`viewer`, asked for when the point-cloud page first opens). The services are
// looked up when a page is made; `context` (the QML root context) owns what this makes, and
// `navigator`, `timers`, `rtk` and the viewer outlive it.
void composeSettingsShell(Navigator& navigator, QQmlContext& context, TimerSource& timers,
                          RtkManager& rtk, std::function<CloudEnginManager&()> viewer);

}  // namespace veyrun
