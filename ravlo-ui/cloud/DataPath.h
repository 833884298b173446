#pragma once

namespace ravlo {

// Installs the production manager, worker and LAS recorder factories. The shared library
// does so when it is loaded; programs linking the core call it themselves.
void installDataPath();

}  // namespace ravlo
