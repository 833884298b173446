#pragma once

#include <functional>

#include "ui/home/HomePageBase.h"

class QQmlContext;

namespace veyrun {

class CloudHttpClient;
class Navigator;
class TimerSource;
class WorkScreens;

// The device home's state over the run's services (repository, connection controller,
// location, global state, firmware and calibration, the work screens' photo status), made
// when the desktop home asks for it; `cloud` is the device cloud without toasts, `timers` the
// app's one timer source, `workScreens` the composed work screens (none before they exist).
// All outlive every page.
[[nodiscard]] HomePageBaseFactory deviceHomeBase(CloudHttpClient& cloud, TimerSource& timers,
                                                 std::function<WorkScreens*()> workScreens);

// The device grid's route and `DeviceHomePages` in the root context (owned by it): every entry
// opens its scanner through `navigator`, and the grid's views read the controllers the device
// home registered; its press throttle runs on `timers`, which outlives the context. Before the
// shell is made.
void composeDeviceHome(Navigator& navigator, QQmlContext& context, TimerSource& timers);

}  // namespace veyrun
