/*
 * Moves changed clouds from the shared viewer state into GPU buffers and draws them. create makes
 * the programs before the pipelines that refer to them; after that, ApplyPendingChanges consumes
 * the change flags under the clouds' locks, and DrawScene gathers one uniform block and issues the
 * draws. Out-of-core clouds carry their draw states inside the shared map and are filled and
 * erased in the apply step. Draw order matters because the path and mark pipelines ignore depth
 * and so cover what was drawn before them.
 */
#include "SceneRenderer.h"

#include "../app/ViewerLog.h"

namespace ravlo {

namespace {

constexpr std::int64_t pointBytes = 32;
constexpr std::int64_t markBytes = 24;
// Marks are uploaded straight from the TMarkPoint array, so a changed struct has to stop the build
// instead of shifting the vertices.
static_assert(sizeof(TMarkPoint) == markBytes);

// The choices in which the scene's pipelines differ. mark selects both the third attribute's
// format and the vertex size, which keeps the two in step.
struct StateLook {
  GfxShader shader;
  bool mark;
  GfxPrimitive primitive;
  GfxCompare compare;
  bool depthWrite;
  bool blend;
};

GfxPipeline makePipeline(const StateLook& look) {
  GfxPipelineDesc desc;
  desc.shader = look.shader;
  // The attribute sizes add up to the strides above: 16 + 4 + 12 = 32 bytes for a cloud point and
  // 16 + 4 + 4 = 24 for a mark.
  desc.attributes = {{GfxVertexFormat::Float4},
                     {GfxVertexFormat::UByte4Norm},
                     {look.mark ? GfxVertexFormat::Byte4 : GfxVertexFormat::Float3}};
  desc.primitive = look.primitive;
  desc.depthCompare = look.compare;
  desc.depthWrite = look.depthWrite;
  desc.blend = look.blend;
  return GfxKit::makePipeline(desc);
}

TDrawState makeState(const StateLook& look, std::int64_t vertices) {
  TDrawState state;
  const std::int64_t bytes = (look.mark ? markBytes : pointBytes) * vertices;
  state.vbuf = GfxKit::makeBuffer(static_cast<std::uint64_t>(bytes));
  // Zero capacity after a failed allocation makes the next non-empty upload try for a buffer
  // again.
  state.capacity = state.vbuf != 0 ? vertices : 0;
  state.bind.vertexBuffer = state.vbuf;
  state.pip = makePipeline(look);
  return state;
}

StateLook cloudLook(GfxShader shader) {
  return {shader, false, GfxPrimitive::Points, GfxCompare::LessEqual, true, true};
}

void uploadCloud(TDrawState& state, const Cloud& cloud) {
  UpdateDrawState(state, cloud.points.data(), pointBytes,
                  static_cast<std::int64_t>(cloud.points.size()));
}

// Uploads under a try-lock; clears the flag only when the upload happened.
template <class Mutex>
void uploadIfChanged(std::atomic<bool>& flag, Mutex& mutex, const CloudPtr& cloud,
                     TDrawState& state) {
  if (!flag.load()) {
    return;
  }
  // Held until the flag is cleared, so a writer that takes the same mutex can't have a newer
  // change wiped out between upload and clear.
  const std::unique_lock lock(mutex, std::try_to_lock);
  if (!lock.owns_lock()) {
    return;
  }
  // A null cloud still consumes the flag, and the points uploaded earlier stay drawable.
  if (cloud) {
    uploadCloud(state, *cloud);
  }
  flag = false;
}

// Keeps the pipeline, unlike ReleaseDrawState. With buffer, capacity and count at zero, a later
// draw skips the state and a later upload allocates afresh.
void releaseBuffer(TDrawState& state, const char* line) {
  if (state.vbuf != 0) {
    GfxKit::destroyBuffer(state.vbuf);
  }
  state.vbuf = 0;
  state.bind.vertexBuffer = 0;
  state.capacity = 0;
  state.count = 0;
  if (line != nullptr) {
    logLine(line);
  }
}

}  // namespace

void SceneRenderer::create(std::shared_ptr<PcManager> pcManager) {
  manager = std::move(pcManager);
  programs = ShaderPrograms::create();
  // The vertex numbers here are starting capacities only; UpdateDrawState resizes the buffers to
  // suit the clouds. 500000 points take 16,000,000 bytes.
  g_statePathCloud = makeState(
      {programs.path, false, GfxPrimitive::Triangles, GfxCompare::Always, false, false}, 20000);
  g_stateCurCloud = makeState(cloudLook(programs.path), 20000);
  g_stateGlobalCloud = makeState(cloudLook(programs.imgui), 500000);
  g_stateTmpCloud = makeState(cloudLook(programs.imgui), 800000);
  g_vecStateSearchCloud.clear();
  if (manager) {
    for (std::size_t i = 0; i < manager->searcher().m_vecSlots.size(); ++i) {
      g_vecStateSearchCloud.push_back(makeState(cloudLook(programs.imgui), 50000));
    }
  }
  g_stateMarkCloud =
      makeState({programs.mark, true, GfxPrimitive::Points, GfxCompare::Always, false, false}, 100);
}

void SceneRenderer::ApplyPendingChanges(ViewerState& state) {
  uploadIfChanged(state.g_bPathCloudChanged, state.pathMutex, state.path.g_pPathCloud,
                  g_statePathCloud);
  uploadIfChanged(state.g_bCurCloudChanged, state.curCloudMutex, state.g_pCurCloud,
                  g_stateCurCloud);
  if (manager) {
    uploadIfChanged(manager->m_bGlobalDirty, manager->m_mtxGlobal, manager->m_pGlobalCloud,
                    g_stateGlobalCloud);
    uploadIfChanged(manager->m_bTmpDirty, manager->m_mtxTmp, manager->m_pTmpCloud, g_stateTmpCloud);
    auto& slots = manager->searcher().m_vecSlots;
    // Both bounds are checked because the states were counted when create ran, while the slots are
    // read anew here.
    for (std::size_t i = 0; i < slots.size() && i < g_vecStateSearchCloud.size(); ++i) {
      uploadIfChanged(slots[i]->bUpdated, slots[i]->mtx, slots[i]->cloud, g_vecStateSearchCloud[i]);
    }
  }
  if (state.g_bMarkPointsChanged.load()) {
    // Marks wait for their lock, so unlike the clouds they aren't put off to a later frame.
    const std::lock_guard lock(state.markMutex);
    if (state.g_pMarkPoints) {
      UpdateDrawState(g_stateMarkCloud, state.g_pMarkPoints->data(), markBytes,
                      static_cast<std::int64_t>(state.g_pMarkPoints->size()));
    }
    state.g_bMarkPointsChanged = false;
  }
  applyOutOfCore(state);
}

void SceneRenderer::applyOutOfCore(ViewerState& state) {
  if (!state.g_bOOCCloudChanged.load()) {
    return;
  }
  const std::unique_lock lock(state.oocMutex, std::try_to_lock);
  if (!lock.owns_lock()) {
    return;
  }
  // Cleared before the walk, because the walk sets it again for an entry whose removal has to
  // wait.
  state.g_bOOCCloudChanged = false;
  for (auto it = state.g_mapOOCCloud.begin(); it != state.g_mapOOCCloud.end();) {
    TOOCCloud& entry = it->second;
    if (entry.pendingUpload) {
      const std::int64_t n = entry.cloud ? static_cast<std::int64_t>(entry.cloud->size()) : 0;
      // Sized to exactly n points. UpdateDrawState then finds a capacity of n, neither too small
      // nor too large, and fills this buffer without replacing it.
      entry.state.vbuf = GfxKit::makeBuffer(static_cast<std::uint64_t>(pointBytes * n));
      entry.state.capacity = entry.state.vbuf != 0 ? n : 0;
      entry.state.bind.vertexBuffer = entry.state.vbuf;
      if (entry.state.vbuf != 0) {
        entry.state.pip = makePipeline(cloudLook(programs.imgui));
        if (entry.cloud) {
          uploadCloud(entry.state, *entry.cloud);
        }
      }
      // Cleared even when no buffer could be made, so a failed allocation isn't repeated on each
      // apply; DrawDrawState skips such an entry.
      entry.pendingUpload = false;
      // Marked for removal while it waited: removed at the next apply.
      if (entry.pendingRemoval) {
        state.g_bOOCCloudChanged = true;
      }
      ++it;
    } else if (entry.pendingRemoval) {
      ReleaseDrawState(entry.state);
      // erase returns the following entry, so this branch must not advance the iterator itself.
      it = state.g_mapOOCCloud.erase(it);
    } else {
      ++it;
    }
  }
}

VsParams SceneRenderer::uniforms(ViewerState& state) {
  VsParams params;
  Vec3 current;
  {
    // Matrices and pose are copied under one lock so that they belong to the same view.
    const std::lock_guard lock(state.viewMutex);
    params.u_mvp = state.view.g_camera.mvp;
    params.u_mv = state.view.g_camera.view;
    current = {state.view.g_curPose.x, state.view.g_curPose.y, state.view.g_curPose.z};
  }
  if (manager) {
    // The box changes with every merge; a busy lock reuses the last one read.
    const std::unique_lock lock(manager->m_mtxGlobal, std::try_to_lock);
    if (lock.owns_lock()) {
      boxMin = {manager->m_ptMin.x, manager->m_ptMin.y, manager->m_ptMin.z};
      boxMax = {manager->m_ptMax.x, manager->m_ptMax.y, manager->m_ptMax.z};
    }
  }
  Vec3 center = current;
  float radius = 40.0f;
  // An inverted box, such as the starting one from 9999 to -9999, has no extent; the center is
  // then the current pose and the radius 40.
  if (manager && !(boxMax.x < boxMin.x)) {
    center = (boxMin + boxMax) * 0.5f;
    // Half the box's diagonal: a box from (0, 0, 0) to (6, 8, 0) has its center at (3, 4, 0) and a
    // radius of 5.
    radius = length(center - boxMin);
  }
  params.mCenter[0] = center.x;
  params.mCenter[1] = center.y;
  params.mCenter[2] = center.z;
  params.pointSize = state.g_fPointSize.load();
  params.mRadius = radius;
  params.iRenderMode = static_cast<std::int32_t>(state.g_iRenderMode.load());
  params.iColorMode = static_cast<std::int32_t>(state.g_iColorMode.load());
  params.iDimension = static_cast<std::int32_t>(state.g_iDimension.load());
  return params;
}

void SceneRenderer::DrawScene(ViewerState& state) {
  VsParams params = uniforms(state);
  DrawDrawState(g_stateGlobalCloud, &params, sizeof(params));
  DrawDrawState(g_stateTmpCloud, &params, sizeof(params));
  for (const TDrawState& slot : g_vecStateSearchCloud) {
    DrawDrawState(slot, &params, sizeof(params));
  }
  {
    // Waits for the lock, since skipping a busy map would make the out-of-core clouds vanish for a
    // frame.
    const std::lock_guard lock(state.oocMutex);
    for (const auto& [name, entry] : state.g_mapOOCCloud) {
      if (!entry.pendingRemoval && !entry.pendingUpload) {
        DrawDrawState(entry.state, &params, sizeof(params));
      }
    }
  }
  DrawDrawState(g_statePathCloud, &params, sizeof(params));
  DrawDrawState(g_stateCurCloud, &params, sizeof(params));
  // Changed only after the cloud draws, which need the ordinary point size.
  params.pointSize = state.g_fMarkPointSize.load();
  DrawDrawState(g_stateMarkCloud, &params, sizeof(params));
}

void SceneRenderer::releaseBuffers() {
  releaseBuffer(g_statePathCloud, "g_statePathCloud.vbuf release");
  releaseBuffer(g_stateGlobalCloud, "g_stateGlobalCloud.vbuf release");
  releaseBuffer(g_stateTmpCloud, "g_stateTmpCloud.vbuf release");
  for (TDrawState& slot : g_vecStateSearchCloud) {
    releaseBuffer(slot, nullptr);
  }
  logLine("g_vecStateSearchCloud.vbuf release");
  releaseBuffer(g_stateMarkCloud, "g_stateMarkCloud.vbuf release");
  g_vecStateSearchCloud.clear();
}

}  // namespace ravlo
