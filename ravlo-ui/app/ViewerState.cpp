/*
 * Holds the process's one ViewerState, built on the first call.
 */
#include "ViewerState.h"

namespace ravlo {

ViewerState& viewerState() {
  static ViewerState state;
  return state;
}

}  // namespace ravlo
