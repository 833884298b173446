#pragma once

class QQmlContext;

namespace veyrun {

class Navigator;
class RtkManager;
class SlamRtkDataPages;

// Gives the context's engine the RTK data page's `SlamRtkDataPages`: each page listens to the
// module the link keeps for its scanner. Owned by the context.
SlamRtkDataPages& composeRtkDataPages(Navigator& navigator, QQmlContext& context, RtkManager& link);

}  // namespace veyrun
