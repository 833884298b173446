#pragma once

#include "app/StartupHooks.h"

namespace veyrun {

// What the storage layer adds to the app's start-up: the project store
// "default.realm" of the global state and the in-memory device table.
class StorageStartup {
 public:
  [[nodiscard]] static StartupHooks steps();
};

}  // namespace veyrun
