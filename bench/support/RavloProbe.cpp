// Built only into the benchmarks' copy of the viewer library: lets a benchmark that loads the
// library as the app does read what the C interface does not show.
#include <cstdint>

#include "app/ViewerState.h"

extern "C" {

// Bytes of out-of-core clouds the viewer holds for drawing.
__attribute__((visibility("default"))) std::int64_t ravloProbeOutOfCoreBytes() {
  return ravlo::viewerState().g_nOOCMemory.load();
}

// The configured budget of those clouds (the render cache size).
__attribute__((visibility("default"))) std::int64_t ravloProbeRenderCacheBytes() {
  return ravlo::viewerState().g_nRenderCacheSize.load();
}

// True while a window runs.
__attribute__((visibility("default"))) bool ravloProbeWindowRunning() {
  return ravlo::viewerState().g_bRunning.load();
}
}
