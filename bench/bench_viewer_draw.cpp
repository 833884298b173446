// Drawing a point state through the viewer's kit and cloud program against a bare GL_POINTS
// program over the same vertex buffer layout, as frame time (median of five interleaved runs).
// Needs a display (run under xvfb-run -a). Ours does more per point than the bare program: it
// reads the colour too, colours by height in the vertex stage and blends.
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <random>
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

void oursDraw(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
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
  ravlo::TDrawState drawState;
  drawState.pip = ravlo::GfxKit::makePipeline(desc);
  const auto cloud = sampleCloud(count);
  ravlo::UpdateDrawState(drawState, cloud->points.data(), 32, static_cast<std::int64_t>(count));
  const ravlo::VsParams params = uniforms();
  for (auto _ : state) {
    ravlo::GfxKit::beginPass({}, side, side);
    ravlo::DrawDrawState(drawState, &params, sizeof(params));
    ravlo::GfxKit::endPass();
    ravlo::GfxKit::commit();
    glFinish();
  }
  ravlo::GfxKit::shutdown();
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * count));
}

GLuint compile(GLenum stage, const char* source) {
  const GLuint shader = glCreateShader(stage);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  return shader;
}

void referenceDraw(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  const GLuint program = glCreateProgram();
  const GLuint vs = compile(GL_VERTEX_SHADER, R"(#version 430
layout(location = 0) in vec4 position;
uniform mat4 mvp;
void main() { gl_Position = mvp * position; gl_PointSize = 3.0; })");
  const GLuint fs = compile(GL_FRAGMENT_SHADER, R"(#version 430
out vec4 color;
void main() { color = vec4(1.0); })");
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  GLuint vao = 0;
  GLuint vbo = 0;
  glGenVertexArrays(1, &vao);
  glBindVertexArray(vao);
  glGenBuffers(1, &vbo);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  const auto cloud = sampleCloud(count);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(32 * count), cloud->points.data(),
               GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 32, nullptr);
  glUseProgram(program);
  const ravlo::VsParams params = uniforms();
  glUniformMatrix4fv(glGetUniformLocation(program, "mvp"), 1, GL_FALSE, params.u_mvp.data());
  glEnable(GL_PROGRAM_POINT_SIZE);
  glEnable(GL_DEPTH_TEST);
  for (auto _ : state) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(count));
    glFinish();
  }
  glDeleteBuffers(1, &vbo);
  glDeleteVertexArrays(1, &vao);
  glDeleteProgram(program);
  glDeleteShader(vs);
  glDeleteShader(fs);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * count));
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
  return 0;
}
