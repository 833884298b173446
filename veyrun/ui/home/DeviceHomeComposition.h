#pragma once

#include <functional>

#include "ui/home/HomePageBase.h"

namespace veyrun {

class CloudHttpClient;
class WorkScreens;

// The device home's state over the run's services (repository, connection controller,
// location, global state, firmware and calibration, the work screens' photo status), made
// when the desktop home asks for it; `cloud` is the device cloud without toasts, `workScreens`
// the composed work screens (none before they exist). Both outlive every page.
[[nodiscard]] HomePageBaseFactory deviceHomeBase(CloudHttpClient& cloud,
                                                 std::function<WorkScreens*()> workScreens);

}  // namespace veyrun
