#pragma once

#include "app/StartupHooks.h"

namespace kavo {

// Wires the module into the app's start: its objects are made with the shell and bound to
// the shell's navigator, the module starts when the shell calls initKavo after consent
// (with the build's edition), and its objects end before the shell objects they use.
class KavoStartup {
 public:
  // Wraps the hooks' composeShell and endModules and sets initKavo.
  static void compose(veyrun::StartupHooks& hooks);
};

}  // namespace kavo
