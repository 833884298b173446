#pragma once

class QQmlContext;

namespace veyrun {

class Navigator;

// The route "/settings" on the app's services: the registry, dialog queue, toasts, the
// known-device store, the connection controller's Wi-Fi name, the firmware repository and a
// viewer binding over the app's preferences (made when the point-cloud page first opens). The
// services are looked up when a page is made; `context` (the QML root context) owns what this
// makes, and `navigator` outlives it.
void composeSettingsShell(Navigator& navigator, QQmlContext& context);

}  // namespace veyrun
