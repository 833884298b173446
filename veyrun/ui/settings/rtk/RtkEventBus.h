#pragma once

#include "utils/Observable.h"

namespace veyrun {

// Fired after every save of a scanner's CORS settings; the NTRIP status panel reloads on it.
struct RtkSettingsChanged {
  bool operator==(const RtkSettingsChanged&) const = default;
};

// The one bus of the scanner RTK pages for the whole run. UI thread only.
[[nodiscard]] Broadcast<RtkSettingsChanged>& rtkEventBus();

}  // namespace veyrun
