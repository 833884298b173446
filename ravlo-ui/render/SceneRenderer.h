#pragma once

#include <memory>
#include <vector>

#include "../app/ViewerState.h"
#include "ShaderPrograms.h"
#include "TDrawState.h"
#include "VsParams.h"

namespace ravlo {

// Owns the window's draw states: moves changed clouds to the GPU and draws them in order.
// Window thread only, between GfxKit::setup and shutdown.
class SceneRenderer {
 public:
  // Creates the programs and the fixed states (one search state per slot of the manager's
  // searcher; none without a manager).
  void create(std::shared_ptr<PcManager> manager);
  // Uploads every cloud whose change flag is set and whose lock is free; a busy lock leaves
  // the flag for a later frame.
  void ApplyPendingChanges(ViewerState& state);
  void DrawScene(ViewerState& state);
  // Releases the fixed states' vertex buffers, logging each as cleanup reports it.
  void releaseBuffers();
  void dropManager() { manager.reset(); }

 private:
  [[nodiscard]] VsParams uniforms(ViewerState& state);
  void applyOutOfCore(ViewerState& state);

  ShaderPrograms programs;
  std::shared_ptr<PcManager> manager;
  TDrawState g_statePathCloud;
  TDrawState g_stateCurCloud;
  TDrawState g_stateGlobalCloud;
  TDrawState g_stateTmpCloud;
  std::vector<TDrawState> g_vecStateSearchCloud;
  TDrawState g_stateMarkCloud;
  Vec3 boxMin{9999.0f, 9999.0f, 9999.0f};
  Vec3 boxMax{-9999.0f, -9999.0f, -9999.0f};
};

}  // namespace ravlo
