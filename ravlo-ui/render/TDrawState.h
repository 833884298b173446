#pragma once

#include <cstdint>

#include "../app/GfxKit.h"

namespace ravlo {

// One drawable cloud on the GPU. Counts are 64-bit: a 32-bit byte size overflows above
// 44,739,242 points in one state.
struct TDrawState {
  GfxPipeline pip = 0;
  GfxBindings bind;
  GfxBuffer vbuf = 0;
  std::int64_t count = 0;
  std::int64_t capacity = 0;
};

// Fills the state's buffer with n vertices of e bytes, growing it to 1.5 n when too small and
// shrinking it when more than three times too big. A buffer the GL cannot allocate leaves the
// state without one (the kit logs it). Window thread only.
void UpdateDrawState(TDrawState& state, const void* data, std::int64_t e, std::int64_t n);
// Draws the state's vertices with the uniform block when it has a pipeline and vertices.
void DrawDrawState(const TDrawState& state, const void* uniforms, std::size_t uniformBytes);
// Releases the buffer and the pipeline.
void ReleaseDrawState(TDrawState& state);

}  // namespace ravlo
