#pragma once

namespace veyrun {

// A scanner was added to the known devices; carries nothing, listeners read the store.
struct AddDeviceEvent {};

}  // namespace veyrun
