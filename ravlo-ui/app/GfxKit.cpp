/*
 * Keeps OpenGL buffers, shader programs and pipeline descriptions in tables behind small integer
 * handles, and draws with them. The methods share one GfxState, which setup() fills and shutdown()
 * empties. A shader comes first, then a pipeline that refers to it. A frame runs beginPass,
 * applyPipeline, applyBindings, applyUniforms, draw, endPass and at last commit, which opens the
 * buffers for their next update. A failed pipeline or buffer lookup sets the current pipeline to
 * 0, and draw then does nothing.
 */
#include "GfxKit.h"

#include <algorithm>
#include <limits>
#include <unordered_map>
#include <utility>

#include <epoxy/gl.h>

namespace ravlo {

namespace {

// bytes is the capacity fixed at creation and bounds each update. updatedFrame starts at the
// largest 64-bit value, far from any real frame number, so a new buffer can already be filled in
// frame 0.
struct BufferSlot {
  GLuint name = 0;
  std::uint64_t bytes = 0;
  std::uint64_t updatedFrame = ~0ull;
};

// Plain data with no GL object behind it: applyPipeline() turns the description into GL calls each
// time. stride is the byte size of one vertex.
struct PipelineSlot {
  GfxPipelineDesc desc;
  GLsizei stride = 0;
};

struct GfxState {
  GfxDesc desc;
  bool valid = false;
  // One counter serves all three tables, so a handle passed to the wrong kind finds nothing. It
  // starts at 1 because 0 means none.
  std::uint32_t nextHandle = 1;
  std::uint64_t frame = 0;
  std::unordered_map<GfxBuffer, BufferSlot> buffers;
  std::unordered_map<GfxShader, GLuint> shaders;
  std::unordered_map<GfxPipeline, PipelineSlot> pipelines;
  GLuint vertexArray = 0;
  GLuint uniformBuffer = 0;
  GfxPipeline current = 0;
  // A full pool is logged once until an object of that kind is released again.
  bool bufferPoolFullLogged = false;
  bool pipelinePoolFullLogged = false;
};

GfxState& gfx() {
  static GfxState state;
  return state;
}

// Silent until setup() has stored a description with a log callback.
void gfxLog(const std::string& line) {
  if (gfx().desc.log) {
    gfx().desc.log(line);
  }
}

struct FormatInfo {
  GLint components;
  GLenum type;
  GLboolean normalized;
  GLsizei bytes;
};

// bytes feeds both the stride and the attribute offsets, so it must match components times the
// size of type. A UByte4Norm value of 255 reaches the shader as 1.0, while Byte4 stays an integer.
FormatInfo formatInfo(GfxVertexFormat format) {
  switch (format) {
    case GfxVertexFormat::Float3:
      return {3, GL_FLOAT, GL_FALSE, 12};
    case GfxVertexFormat::Float4:
      return {4, GL_FLOAT, GL_FALSE, 16};
    case GfxVertexFormat::UByte4Norm:
      return {4, GL_UNSIGNED_BYTE, GL_TRUE, 4};
    case GfxVertexFormat::Byte4:
      return {4, GL_BYTE, GL_FALSE, 4};
  }
  return {4, GL_FLOAT, GL_FALSE, 16};
}

// Returns 0 after logging the compiler's message. The zeroed array keeps that message a valid,
// possibly empty string; longer logs are cut to fit.
GLuint compile(GLenum stage, const std::string& source) {
  const GLuint shader = glCreateShader(stage);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    std::array<char, 1024> info{};
    glGetShaderInfoLog(shader, static_cast<GLsizei>(info.size()), nullptr, info.data());
    gfxLog(std::string("Shader compile failed: ") + info.data());
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

// Needs a current GL context. The old state is dropped without deleting its GL objects, so a kit
// already set up goes through shutdown() first.
void GfxKit::setup(const GfxDesc& desc) {
  GfxState& state = gfx();
  state = GfxState{};
  state.desc = desc;
  glGenVertexArrays(1, &state.vertexArray);
  // Core profile needs a bound vertex array for attribute setup and drawing. This one stays bound
  // and is reused for all pipelines.
  glBindVertexArray(state.vertexArray);
  glGenBuffers(1, &state.uniformBuffer);
  glBindBuffer(GL_UNIFORM_BUFFER, state.uniformBuffer);
  glBufferData(GL_UNIFORM_BUFFER, uniformBlockBytes, nullptr, GL_STREAM_DRAW);
  glBindBufferBase(GL_UNIFORM_BUFFER, 0, state.uniformBuffer);
  // Lets the vertex shader choose the point size through gl_PointSize; otherwise GL uses its fixed
  // size.
  glEnable(GL_PROGRAM_POINT_SIZE);
  state.valid = true;
}

void GfxKit::shutdown() {
  GfxState& state = gfx();
  if (!state.valid) {
    return;
  }
  // Pipelines are missing from these loops because they own no GL object; the reset below drops
  // them.
  for (auto& [handle, slot] : state.buffers) {
    glDeleteBuffers(1, &slot.name);
  }
  for (auto& [handle, program] : state.shaders) {
    glDeleteProgram(program);
  }
  glDeleteBuffers(1, &state.uniformBuffer);
  glDeleteVertexArrays(1, &state.vertexArray);
  state = GfxState{};
}

GfxBuffer GfxKit::makeBuffer(std::uint64_t bytes) {
  GfxState& state = gfx();
  if (!state.valid || bytes == 0) {
    return 0;
  }
  if (state.buffers.size() >= static_cast<std::size_t>(state.desc.bufferPoolSize)) {
    if (!std::exchange(state.bufferPoolFullLogged, true)) {
      gfxLog("Buffer pool exhausted: " + std::to_string(state.desc.bufferPoolSize) + " buffers");
    }
    return 0;
  }
  if (bytes > static_cast<std::uint64_t>(std::numeric_limits<GLsizeiptr>::max())) {
    gfxLog("Vertex buffer of " + std::to_string(bytes) + " bytes is too large");
    return 0;
  }
  // Clears errors left by earlier calls, so that the check after glBufferData reports this
  // allocation alone.
  while (glGetError() != GL_NO_ERROR) {
  }
  GLuint name = 0;
  glGenBuffers(1, &name);
  glBindBuffer(GL_ARRAY_BUFFER, name);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), nullptr, GL_DYNAMIC_DRAW);
  if (glGetError() != GL_NO_ERROR) {
    glDeleteBuffers(1, &name);
    gfxLog("Vertex buffer of " + std::to_string(bytes) + " bytes could not be allocated");
    return 0;
  }
  const GfxBuffer handle = state.nextHandle++;
  state.buffers.emplace(handle, BufferSlot{name, bytes});
  return handle;
}

void GfxKit::destroyBuffer(GfxBuffer buffer) {
  auto it = gfx().buffers.find(buffer);
  if (it == gfx().buffers.end()) {
    return;
  }
  glDeleteBuffers(1, &it->second.name);
  gfx().buffers.erase(it);
  gfx().bufferPoolFullLogged = false;
}

// Refuses an unknown handle, data beyond the capacity and a second update before commit(). The
// write starts at offset 0, and a shorter one leaves the remaining bytes as they were.
bool GfxKit::updateBuffer(GfxBuffer buffer, const void* data, std::uint64_t bytes) {
  auto it = gfx().buffers.find(buffer);
  if (it == gfx().buffers.end() || bytes > it->second.bytes ||
      it->second.updatedFrame == gfx().frame) {
    return false;
  }
  it->second.updatedFrame = gfx().frame;
  glBindBuffer(GL_ARRAY_BUFFER, it->second.name);
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
  return true;
}

GfxShader GfxKit::makeShader(const std::string& vertex, const std::string& fragment) {
  if (!gfx().valid || gfx().shaders.size() >= static_cast<std::size_t>(gfx().desc.shaderPoolSize)) {
    return 0;
  }
  // Both stages are compiled before either is checked, so one call logs the errors of both.
  const GLuint vs = compile(GL_VERTEX_SHADER, vertex);
  const GLuint fs = compile(GL_FRAGMENT_SHADER, fragment);
  if (vs == 0 || fs == 0) {
    // One of the two may be 0, which glDeleteShader ignores.
    glDeleteShader(vs);
    glDeleteShader(fs);
    return 0;
  }
  const GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  // The linked program no longer needs the shader objects. GL only marks them here and frees them
  // once they are no longer attached to a program.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) {
    std::array<char, 1024> info{};
    glGetProgramInfoLog(program, static_cast<GLsizei>(info.size()), nullptr, info.data());
    gfxLog(std::string("Shader link failed: ") + info.data());
    glDeleteProgram(program);
    return 0;
  }
  const GfxShader handle = gfx().nextHandle++;
  gfx().shaders.emplace(handle, program);
  return handle;
}

void GfxKit::destroyShader(GfxShader shader) {
  auto it = gfx().shaders.find(shader);
  if (it == gfx().shaders.end()) {
    return;
  }
  glDeleteProgram(it->second);
  gfx().shaders.erase(it);
}

GfxPipeline GfxKit::makePipeline(const GfxPipelineDesc& desc) {
  GfxState& state = gfx();
  if (!state.valid || !state.shaders.contains(desc.shader)) {
    return 0;
  }
  if (state.pipelines.size() >= static_cast<std::size_t>(state.desc.pipelinePoolSize)) {
    if (!std::exchange(state.pipelinePoolFullLogged, true)) {
      gfxLog("Pipeline pool exhausted: " + std::to_string(state.desc.pipelinePoolSize) +
             " pipelines");
    }
    return 0;
  }
  PipelineSlot slot{desc, 0};
  // Float3 followed by UByte4Norm gives 12 + 4 = 16 bytes, with the second attribute at offset 12.
  for (const GfxVertexAttribute& attribute : desc.attributes) {
    slot.stride += formatInfo(attribute.format).bytes;
  }
  const GfxPipeline handle = state.nextHandle++;
  state.pipelines.emplace(handle, std::move(slot));
  return handle;
}

void GfxKit::destroyPipeline(GfxPipeline pipeline) {
  gfx().pipelines.erase(pipeline);
}

void GfxKit::beginPass(const GfxPassAction& action, int width, int height) {
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, width, height);
  // glClear obeys the depth mask, so a mask left off by the last pipeline would keep the old depth
  // values.
  glDepthMask(GL_TRUE);
  glClearColor(action.clearColor[0], action.clearColor[1], action.clearColor[2],
               action.clearColor[3]);
  glClearDepth(action.clearDepth);
  glClearStencil(action.clearStencil);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  gfx().current = 0;
}

// The pipeline's shader must still be alive, since at() throws for a missing handle; destroy
// pipelines before their shader.
void GfxKit::applyPipeline(GfxPipeline pipeline) {
  auto it = gfx().pipelines.find(pipeline);
  if (it == gfx().pipelines.end()) {
    gfx().current = 0;
    return;
  }
  const GfxPipelineDesc& desc = it->second.desc;
  glUseProgram(gfx().shaders.at(desc.shader));
  // Stays on even for Always, because GL writes no depth while the test is disabled.
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(desc.depthCompare == GfxCompare::Always ? GL_ALWAYS : GL_LEQUAL);
  glDepthMask(desc.depthWrite ? GL_TRUE : GL_FALSE);
  glDisable(GL_CULL_FACE);
  if (desc.blend) {
    glEnable(GL_BLEND);
    glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
    // Alpha uses GL_ONE for the source so that coverage adds up: 0.5 drawn over 1.0 gives 0.5 +
    // 1.0 * 0.5 = 1.0, not 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  } else {
    glDisable(GL_BLEND);
  }
  gfx().current = pipeline;
}

// Call after applyPipeline(), whose attribute list defines the layout. Locations count up from 0
// in list order, so the shader's inputs must be numbered the same way.
void GfxKit::applyBindings(const GfxBindings& bindings) {
  auto pipeline = gfx().pipelines.find(gfx().current);
  auto buffer = gfx().buffers.find(bindings.vertexBuffer);
  if (pipeline == gfx().pipelines.end() || buffer == gfx().buffers.end()) {
    gfx().current = 0;
    return;
  }
  glBindBuffer(GL_ARRAY_BUFFER, buffer->second.name);
  std::size_t offset = 0;
  GLuint location = 0;
  for (const GfxVertexAttribute& attribute : pipeline->second.desc.attributes) {
    const FormatInfo info = formatInfo(attribute.format);
    glEnableVertexAttribArray(location);
    // The integer variant hands signed bytes to the shader unconverted, so its input must be an
    // integer type such as ivec4.
    if (info.type == GL_BYTE) {
      glVertexAttribIPointer(location, info.components, info.type, pipeline->second.stride,
                             reinterpret_cast<const void*>(offset));
    } else {
      glVertexAttribPointer(location, info.components, info.type, info.normalized,
                            pipeline->second.stride, reinterpret_cast<const void*>(offset));
    }
    offset += static_cast<std::size_t>(info.bytes);
    ++location;
  }
}

void GfxKit::applyUniforms(const void* data, std::size_t bytes) {
  glBindBuffer(GL_UNIFORM_BUFFER, gfx().uniformBuffer);
  // Fresh storage on each call lets draws already issued keep their own uniform values. Input past
  // uniformBlockBytes is cut off, so 200 bytes upload 160.
  glBufferData(GL_UNIFORM_BUFFER, uniformBlockBytes, nullptr, GL_STREAM_DRAW);
  glBufferSubData(GL_UNIFORM_BUFFER, 0, static_cast<GLsizeiptr>(std::min(bytes, uniformBlockBytes)),
                  data);
  glBindBufferBase(GL_UNIFORM_BUFFER, 0, gfx().uniformBuffer);
}

// base and count are in vertices. The current pipeline must not be destroyed between
// applyPipeline() and this call.
void GfxKit::draw(int base, int count, int instances) {
  if (gfx().current == 0 || count <= 0) {
    return;
  }
  const GLenum mode = gfx().pipelines.at(gfx().current).desc.primitive == GfxPrimitive::Points
                          ? GL_POINTS
                          : GL_TRIANGLES;
  glDrawArraysInstanced(mode, base, count, instances);
}

void GfxKit::endPass() {
  gfx().current = 0;
}

// Advances the frame number that updateBuffer() compares against, so each buffer accepts one
// update again. It does not swap the window's buffers.
void GfxKit::commit() {
  ++gfx().frame;
}

// Counts the vertex buffers handed out by makeBuffer(); the kit's own uniform buffer is not among
// them.
std::size_t GfxKit::liveBuffers() {
  return gfx().buffers.size();
}

std::size_t GfxKit::livePipelines() {
  return gfx().pipelines.size();
}

}  // namespace ravlo
