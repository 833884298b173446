#pragma once

#include <functional>

class QQmlContext;

namespace veyrun {

class CloudEnginManager;
class Navigator;

// The route "/settings" (and the RTK data page, over the process's datagram link) on the app's
// services: the registry, dialog queue, toasts, the known-device store, the connection controller's
// Wi-Fi name, the firmware repository and the app's one viewer facade (`viewer`, asked for when the
// point-cloud page first opens). The services are looked up when a page is made; `context` (the QML
// root context) owns what this makes, and `navigator` and the viewer outlive it.
void composeSettingsShell(Navigator& navigator, QQmlContext& context,
                          std::function<CloudEnginManager&()> viewer);

}  // namespace veyrun
