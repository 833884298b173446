#pragma once

#include "../app/GfxKit.h"

namespace ravlo {

// The three GLSL 4.30 programs: imgui_shader for the clouds (colour modes, X-ray),
// mark_shader and path_shader (vertex colour as is).
struct ShaderPrograms {
  GfxShader imgui = 0;
  GfxShader mark = 0;
  GfxShader path = 0;

  // Window thread, after GfxKit::setup.
  [[nodiscard]] static ShaderPrograms create();
};

}  // namespace ravlo
