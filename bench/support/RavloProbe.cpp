// Built only into the benchmarks' copy of the viewer library: lets a benchmark that loads the
// library as the app does read what the C interface does not show.
#include <cstdint>

#include "app/KitEvent.h"
#include "app/ViewerState.h"
#include "app/WindowKit.h"

extern "C" {

// Bytes of out-of-core clouds the viewer holds for drawing.
__attribute__((visibility("default"))) std::int64_t ravloProbeOutOfCoreBytes() {
  return ravlo::viewerState().g_nOOCMemory.load();
}

// The configured budget of those clouds (the render cache size).
__attribute__((visibility("default"))) std::int64_t ravloProbeRenderCacheBytes() {
  return ravlo::viewerState().g_nRenderCacheSize.load();
}

// A drag with the left mouse button by dx, dy pixels, posted to the window's own input
// handling as the window system's events are.
__attribute__((visibility("default"))) void ravloProbeDragView(float dx, float dy) {
  ravlo::KitEvent event;
  event.button = ravlo::KitMouseButton::Left;
  event.type = ravlo::KitEventType::MouseDown;
  ravlo::WindowKit::postEvent(event);
  event.type = ravlo::KitEventType::MouseMove;
  event.dx = dx;
  event.dy = dy;
  ravlo::WindowKit::postEvent(event);
  event.type = ravlo::KitEventType::MouseUp;
  event.dx = 0.0f;
  event.dy = 0.0f;
  ravlo::WindowKit::postEvent(event);
}

// True while a window runs.
__attribute__((visibility("default"))) bool ravloProbeWindowRunning() {
  return ravlo::viewerState().g_bRunning.load();
}
}
