#pragma once

#include <functional>

#include "ui/home/HomePageBase.h"

class QQmlContext;

namespace veyrun {

class CloudHttpClient;
class Navigator;
class WorkScreens;

// The device home's state over the run's services (repository, connection controller,
// location, global state, firmware and calibration, the work screens' photo status), made
// when the desktop home asks for it; `cloud` is the device cloud without toasts, `workScreens`
// the composed work screens (none before they exist). Both outlive every page.
[[nodiscard]] HomePageBaseFactory deviceHomeBase(CloudHttpClient& cloud,
                                                 std::function<WorkScreens*()> workScreens);

// The device grid's route and `deviceHomePages` in the root context (owned by it): every entry
// opens its scanner through `navigator`, and the grid's views read the controllers the device
// home registered. Before the shell is made.
void composeDeviceHome(Navigator& navigator, QQmlContext& context);

}  // namespace veyrun
