/*
 * Keeps the shared bus, built on the first call.
 */
#include "ui/settings/rtk/RtkEventBus.h"

namespace veyrun {

Broadcast<RtkSettingsChanged>& rtkEventBus() {
  static Broadcast<RtkSettingsChanged> bus;
  return bus;
}

}  // namespace veyrun
