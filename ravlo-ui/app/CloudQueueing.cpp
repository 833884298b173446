/*
 * Offers each cloud to a running saver before moving it into g_queuePc, whose push decides the
 * result.
 */
#include "CloudQueueing.h"

namespace ravlo {

bool queueCloud(ViewerState& state, CloudPtr cloud) {
  {
    const std::lock_guard slotLock(state.saverSlotMutex);
    if (state.saver && state.saver->isRunning()) {
      state.saver->enqueue(cloud);
    }
  }
  return state.g_queuePc.push(std::move(cloud), state.g_bRunning);
}

}  // namespace ravlo
