#pragma once

class QQmlContext;

namespace veyrun {

class Navigator;
class RtkManager;
class SlamRtkDataPages;

// Puts the RTK data page on the shell as "rtkDataPages": each page listens to the module the
// link keeps for its scanner. Owned by the context.
SlamRtkDataPages& composeRtkDataPages(Navigator& navigator, QQmlContext& context, RtkManager& link);

}  // namespace veyrun
