/*
 * Assembles the GLSL sources of the three programs from shared pieces and hands them to GfxKit.
 * The programs have the same uniform members, vertex inputs and fragment stage, and differ in the
 * vertex main and the block's name. The member order has to match VsParams, because the renderer
 * passes that struct as raw bytes.
 */
#include "ShaderPrograms.h"

#include <string>

namespace ravlo {

namespace {

// std140 lets a float fill the last four bytes after a vec3, so mCenter lies at byte 128,
// pointSize at 140 and mRadius at 144, just as in VsParams.
std::string uniformBlock(const char* name) {
  return std::string("layout(std140, binding = 0) uniform ") + name +
         R"( {
  mat4 u_mvp;
  mat4 u_mv;
  vec3 mCenter;
  float pointSize;
  float mRadius;
  int iRenderMode;
  int iColorMode;
  int iDimension;
};
layout(location = 0) in vec4 position;
layout(location = 1) in vec4 color;
out vec4 frag_color;
)";
}

// Colours arrive in b, g, r, a order; the fragment stage swaps them back.
const char* fragmentSource = R"(#version 430
in vec4 frag_color;
out vec4 out_color;
void main() {
  out_color = frag_color.zyxw;
}
)";

// Scaling z to a thousandth instead of zero flattens the view but keeps the points' depth order.
const char* flatPosition = R"(
vec4 flattened(vec4 p) {
  if (iDimension == 1) {
    p.z *= 0.001;
  }
  return p;
}
)";

std::string plainVertex(const char* blockName) {
  return std::string("#version 430\n") + uniformBlock(blockName) + flatPosition + R"(
void main() {
  frag_color = color;
  gl_Position = u_mvp * flattened(position);
  gl_PointSize = pointSize;
}
)";
}

std::string cloudVertex() {
  return std::string("#version 430\n") + uniformBlock("vs_params") + flatPosition + R"(
const vec3 stops[6] = vec3[6](vec3(0.0, 0.0, 1.0), vec3(0.0, 1.0, 1.0), vec3(0.0, 1.0, 0.0),
                              vec3(1.0, 1.0, 0.0), vec3(1.0, 0.5, 0.0), vec3(1.0, 0.0, 0.0));

// Clamped at both ends: below the ramp (or NaN) shows its lowest stop.
vec4 CalculateColor(float v, float lo, float hi) {
  float t = (clamp(v, lo, hi) - lo) / (hi - lo);
  if (!(t >= 0.0)) {
    t = 0.0;
  }
  int i = clamp(int(5.0 * t), 0, 5);
  float f = 5.0 * t - float(i);
  int j = min(i + 1, 5);
  vec3 c = stops[i] + (stops[j] - stops[i]) * f;
  return vec4(c.b, c.g, c.r, 1.0);
}

void main() {
  if (iColorMode == 1) {
    frag_color = CalculateColor(position.z, -2.0, 20.0);
  } else if (iColorMode == 2) {
    frag_color = CalculateColor(color.w, 0.0, 1.0);
  } else {
    frag_color = color;
    frag_color.w = (color.x == 0.0 && color.y == 0.0 && color.z == 0.0) ? 0.0 : 1.0;
  }
  gl_Position = u_mvp * flattened(position);
  gl_PointSize = pointSize;
  if (iRenderMode == 1) {
    // A one-point box has radius 0; keep the alpha finite.
    float radius = max(mRadius, 1e-4);
    float depth = length((u_mv * position).xyz) - length((u_mv * vec4(mCenter, 1.0)).xyz);
    frag_color.w = clamp(0.1 + 0.4 * (depth + radius) / (2.0 * radius), 0.0, 1.0);
  }
}
)";
}

}  // namespace

ShaderPrograms ShaderPrograms::create() {
  ShaderPrograms programs;
  programs.imgui = GfxKit::makeShader(cloudVertex(), fragmentSource);
  programs.mark = GfxKit::makeShader(plainVertex("mark_vs_params"), fragmentSource);
  programs.path = GfxKit::makeShader(plainVertex("path_vs_params"), fragmentSource);
  return programs;
}

}  // namespace ravlo
