#pragma once

namespace kavo {

// Registers the C++ types of the module's screen kit for QML ("Kavo.Ui", "Kavo.Input"),
// once per run, before the first module screen loads.
void registerKitTypes();

}  // namespace kavo
