/*
 * Manages one vertex buffer together with its pipeline: uploads resize and fill it, draws use it,
 * release frees both. A zero handle means there is none, and draws check for that.
 */
#include "TDrawState.h"

namespace ravlo {

void UpdateDrawState(TDrawState& state, const void* data, std::int64_t e, std::int64_t n) {
  // A capacity of 150 is kept for 50 to 150 points. 151 points need a new buffer of 226, while 49
  // give 2 * 73 = 146 < 150 and shrink it to 73.
  const std::int64_t newCapacity = n * 3 / 2;
  if (state.capacity < n || 2 * newCapacity < state.capacity) {
    if (state.vbuf != 0) {
      GfxKit::destroyBuffer(state.vbuf);
      state.vbuf = 0;
      state.capacity = 0;
    }
    if (newCapacity > 0) {
      state.vbuf = GfxKit::makeBuffer(static_cast<std::uint64_t>(e * newCapacity));
      state.capacity = state.vbuf != 0 ? newCapacity : 0;
    }
    // The bindings hold their own copy of the handle, which must follow each replacement.
    state.bind.vertexBuffer = state.vbuf;
  }
  if (n < 1 || state.vbuf == 0) {
    state.count = 0;
    return;
  }
  if (data != nullptr &&
      GfxKit::updateBuffer(state.vbuf, data, static_cast<std::uint64_t>(n * e))) {
    state.count = n;
  }
}

void DrawDrawState(const TDrawState& state, const void* uniforms, std::size_t uniformBytes) {
  if (state.pip == 0 || state.vbuf == 0 || state.count <= 0) {
    return;
  }
  GfxKit::applyPipeline(state.pip);
  GfxKit::applyBindings(state.bind);
  GfxKit::applyUniforms(uniforms, uniformBytes);
  GfxKit::draw(0, static_cast<int>(state.count), 1);
}

void ReleaseDrawState(TDrawState& state) {
  if (state.vbuf != 0) {
    GfxKit::destroyBuffer(state.vbuf);
  }
  if (state.pip != 0) {
    GfxKit::destroyPipeline(state.pip);
  }
  state = TDrawState{};
}

}  // namespace ravlo
