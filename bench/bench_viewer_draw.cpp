// Drawing a point state through the viewer's kit and cloud program against bare GL_POINTS
// programs over the same vertex buffer layout, as frame time (median of five interleaved runs).
// Needs a display (run under xvfb-run -a). Ours does more per point than the plain bare program:
// it colours by height in the vertex stage, hands that colour to the fragment stage and blends.
// The same-work program is as bare but does that too, so its ratio shows what the kit and the
// cloud program cost on top of the drawing rules' own work; the program prints how many pixels of
// its frame differ from ours (0: it does the same work).
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <GLFW/glfw3.h>

#include "RatioLines.h"
#include "RepeatedRuns.h"
#include "RunRecorder.h"
#include "XvfbRerun.h"
#include "app/GfxKit.h"
#include "cloud/CloudTypes.h"
#include "render/CameraOps.h"
#include "render/ShaderPrograms.h"
#include "render/TDrawState.h"
#include "render/VsParams.h"

namespace {

constexpr int side = 800;

struct GlContext {
  GlContext() {
    if (glfwInit() != GLFW_TRUE) {
      return;
    }
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 4);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    glfwWindowHint(GLFW_DEPTH_BITS, 24);
    window = glfwCreateWindow(side, side, "bench", nullptr, nullptr);
    if (window != nullptr) {
      glfwMakeContextCurrent(window);
      glfwSwapInterval(0);
    }
  }
  ~GlContext() {
    if (window != nullptr) {
      glfwDestroyWindow(window);
    }
    glfwTerminate();
  }
  GLFWwindow* window = nullptr;
};

ravlo::CloudPtr sampleCloud(std::size_t count) {
  std::mt19937 random(5);
  std::uniform_real_distribution<float> coordinate(-40.0f, 40.0f);
  ravlo::CloudPtr cloud = ravlo::makeCloud();
  for (std::size_t i = 0; i < count; ++i) {
    cloud->push_back(ravlo::Point(coordinate(random), coordinate(random), coordinate(random) / 4,
                                  200, 100, 50, 255));
  }
  return cloud;
}

ravlo::VsParams uniforms() {
  ravlo::TViewCamera camera;
  ravlo::setProjection(camera, side, side);
  ravlo::VsParams params;
  params.u_mvp = camera.mvp;
  params.u_mv = camera.view;
  params.pointSize = 3.0f;
  params.iColorMode = 1;
  return params;
}

// Our drawing path: the kit, one cloud draw state and the cloud program in elevation mode.
class OursScene {
 public:
  explicit OursScene(std::size_t count) : cloud(sampleCloud(count)) {
    ravlo::GfxKit::setup({1024, 1024, 32, 1, {}});
    const ravlo::ShaderPrograms programs = ravlo::ShaderPrograms::create();
    ravlo::GfxPipelineDesc desc;
    desc.shader = programs.imgui;
    desc.attributes = {{ravlo::GfxVertexFormat::Float4},
                       {ravlo::GfxVertexFormat::UByte4Norm},
                       {ravlo::GfxVertexFormat::Float3}};
    desc.depthCompare = ravlo::GfxCompare::LessEqual;
    desc.depthWrite = true;
    desc.blend = true;
    drawState.pip = ravlo::GfxKit::makePipeline(desc);
    ravlo::UpdateDrawState(drawState, cloud->points.data(), 32, static_cast<std::int64_t>(count));
  }
  ~OursScene() { ravlo::GfxKit::shutdown(); }
  OursScene(const OursScene&) = delete;
  OursScene& operator=(const OursScene&) = delete;

  void drawFrame() {
    ravlo::GfxKit::beginPass({}, side, side);
    ravlo::DrawDrawState(drawState, &params, sizeof(params));
    ravlo::GfxKit::endPass();
    ravlo::GfxKit::commit();
    glFinish();
  }

 private:
  ravlo::CloudPtr cloud;
  ravlo::TDrawState drawState;
  ravlo::VsParams params = uniforms();
};

void oursDraw(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  OursScene scene(count);
  for (auto _ : state) {
    scene.drawFrame();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * count));
}

GLuint compile(GLenum stage, const char* source) {
  const GLuint shader = glCreateShader(stage);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  return shader;
}

// A bare program: own vertex array, plain uniform, one draw call per frame.
struct BareProgram {
  const char* vertex;
  const char* fragment;
  bool color;  // the colour bytes as attribute 1, as the viewer's vertex layout has them
  bool blend;  // the viewer's blending and depth test
};

const BareProgram plainProgram{R"(#version 430
layout(location = 0) in vec4 position;
uniform mat4 mvp;
void main() { gl_Position = mvp * position; gl_PointSize = 3.0; })",
                               R"(#version 430
out vec4 color;
void main() { color = vec4(1.0); })",
                               false, false};

// The same height ramp the cloud program applies in elevation mode, the same colour hand-over
// and the same blending, without the kit, the uniform block or the other modes.
const BareProgram sameWorkProgram{R"(#version 430
layout(location = 0) in vec4 position;
layout(location = 1) in vec4 color;
uniform mat4 mvp;
out vec4 frag_color;
const vec3 stops[6] = vec3[6](vec3(0.0, 0.0, 1.0), vec3(0.0, 1.0, 1.0), vec3(0.0, 1.0, 0.0),
                              vec3(1.0, 1.0, 0.0), vec3(1.0, 0.5, 0.0), vec3(1.0, 0.0, 0.0));
void main() {
  float t = (clamp(position.z, -2.0, 20.0) + 2.0) / 22.0;
  int i = int(5.0 * t);
  float f = 5.0 * t - float(i);
  vec3 c = stops[i] + (stops[min(i + 1, 5)] - stops[i]) * f;
  frag_color = vec4(c.b, c.g, c.r, 1.0);
  gl_Position = mvp * position;
  gl_PointSize = 3.0;
})",
                                  R"(#version 430
in vec4 frag_color;
out vec4 out_color;
void main() { out_color = frag_color.zyxw; })",
                                  true, true};

class BareScene {
 public:
  BareScene(const BareProgram& bare, std::size_t count)
      : count(count),
        program(glCreateProgram()),
        vs(compile(GL_VERTEX_SHADER, bare.vertex)),
        fs(compile(GL_FRAGMENT_SHADER, bare.fragment)) {
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    const auto cloud = sampleCloud(count);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(32 * count), cloud->points.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 32, nullptr);
    if (bare.color) {
      glEnableVertexAttribArray(1);
      glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, 32, reinterpret_cast<const void*>(16));
    }
    glUseProgram(program);
    const ravlo::VsParams params = uniforms();
    glUniformMatrix4fv(glGetUniformLocation(program, "mvp"), 1, GL_FALSE, params.u_mvp.data());
    glEnable(GL_PROGRAM_POINT_SIZE);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    // Set either way: the kit leaves its last pipeline's states on the shared context.
    if (bare.blend) {
      glDepthFunc(GL_LEQUAL);
      glEnable(GL_BLEND);
      glBlendEquation(GL_FUNC_ADD);
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    } else {
      glDepthFunc(GL_LESS);
      glDisable(GL_BLEND);
    }
  }
  ~BareScene() {
    glDisableVertexAttribArray(1);
    glDeleteBuffers(1, &vbo);
    glDeleteVertexArrays(1, &vao);
    glDeleteProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
  }
  BareScene(const BareScene&) = delete;
  BareScene& operator=(const BareScene&) = delete;

  void drawFrame() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(count));
    glFinish();
  }

 private:
  std::size_t count;
  GLuint program;
  GLuint vs;
  GLuint fs;
  GLuint vao = 0;
  GLuint vbo = 0;
};

void bareDraw(benchmark::State& state, const BareProgram& bare) {
  const auto count = static_cast<std::size_t>(state.range(0));
  BareScene scene(bare, count);
  for (auto _ : state) {
    scene.drawFrame();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * count));
}

template <class Scene>
std::vector<unsigned char> framePixels(Scene& scene) {
  scene.drawFrame();
  std::vector<unsigned char> rgba(static_cast<std::size_t>(side) * side * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, side, side, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  return rgba;
}

// The same-work figure stands only if that program draws what ours draws.
void compareSameWorkPixels() {
  constexpr std::size_t count = 100000;
  std::vector<unsigned char> ours;
  {
    OursScene scene(count);
    ours = framePixels(scene);
  }
  std::vector<unsigned char> bare;
  {
    BareScene scene(sameWorkProgram, count);
    bare = framePixels(scene);
  }
  std::size_t differing = 0;
  for (std::size_t i = 0; i < ours.size(); i += 4) {
    if (!std::equal(ours.begin() + static_cast<std::ptrdiff_t>(i),
                    ours.begin() + static_cast<std::ptrdiff_t>(i + 4),
                    bare.begin() + static_cast<std::ptrdiff_t>(i))) {
      ++differing;
    }
  }
  std::cout << "same-work pixels at " << count << " points: " << differing << " of "
            << ours.size() / 4 << " differ from ours\n";
}

void referenceDraw(benchmark::State& state) {
  bareDraw(state, plainProgram);
}

void sameWorkDraw(benchmark::State& state) {
  bareDraw(state, sameWorkProgram);
}

// Frame time is wall time: llvmpipe rasterises on threads of its own, which this thread's CPU
// time leaves out.
constexpr int repetitions = 5;

BENCHMARK(oursDraw)
    ->Name("ours/draw")
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(repetitions);
BENCHMARK(referenceDraw)
    ->Name("reference/draw")
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(repetitions);
BENCHMARK(sameWorkDraw)
    ->Name("same-work/draw")
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(repetitions);

// ours / the same-work program, for each size ours was measured at.
void printSameWorkRatios(const veyrun::bench::RunRecorder& recorder) {
  const std::string prefix = "ours/";
  for (const std::string& name : recorder.names()) {
    if (name.rfind(prefix, 0) == 0) {
      veyrun::bench::printRatio(recorder, name, "same-work/" + name.substr(prefix.size()), "speed");
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  veyrun::bench::rerunUnderXvfbWithoutDisplay(argc, argv);
  const GlContext context;
  if (context.window == nullptr) {
    std::cerr << "no display or no OpenGL 4.3 core context; run under xvfb-run -a\n";
    return 1;
  }
  veyrun::bench::initializeInterleaved(argc, argv);
  veyrun::bench::RunRecorder recorder(veyrun::bench::RunRecorder::Key::full, {"items_per_second"});
  benchmark::RunSpecifiedBenchmarks(&recorder);
  benchmark::Shutdown();
  veyrun::bench::printMatchingRatios(recorder, "speed");
  printSameWorkRatios(recorder);
  compareSameWorkPixels();
  return 0;
}
