#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "WindowKit.h"

namespace ravlo {

// Handles are 32-bit; 0 means none.
using GfxBuffer = std::uint32_t;
using GfxShader = std::uint32_t;
using GfxPipeline = std::uint32_t;

enum class GfxPrimitive { Points, Triangles };
enum class GfxCompare { Always, LessEqual };
enum class GfxVertexFormat { Float3, Float4, UByte4Norm, Byte4 };

struct GfxVertexAttribute {
  GfxVertexFormat format = GfxVertexFormat::Float4;
};

struct GfxPipelineDesc {
  GfxShader shader = 0;
  std::vector<GfxVertexAttribute> attributes;  // offsets follow from the order
  GfxPrimitive primitive = GfxPrimitive::Points;
  GfxCompare depthCompare = GfxCompare::Always;
  bool depthWrite = false;
  bool blend = false;
};

struct GfxBindings {
  GfxBuffer vertexBuffer = 0;  // slot 0; nothing else is bound
};

struct GfxPassAction {
  std::array<float, 4> clearColor{0.0f, 0.0f, 0.0f, 1.0f};
  float clearDepth = 1.0f;
  int clearStencil = 0;
};

struct GfxDesc {
  int bufferPoolSize = 1024;
  int pipelinePoolSize = 1024;
  int shaderPoolSize = 32;
  int sampleCount = 1;
  KitLog log;
};

// The graphics half of the kit over OpenGL 4.3 core. Window thread only, between setup()
// and shutdown(). Pools are counted like the kit's: a full pool makes no object.
class GfxKit {
 public:
  static constexpr std::size_t uniformBlockBytes = 160;

  static void setup(const GfxDesc& desc);
  // Releases every object still alive.
  static void shutdown();

  // A dynamic vertex buffer; 0 (one log line) when the pool is full or GL cannot allocate.
  [[nodiscard]] static GfxBuffer makeBuffer(std::uint64_t bytes);
  static void destroyBuffer(GfxBuffer buffer);
  // At most one update per buffer and frame; a second one in the same frame is refused.
  static bool updateBuffer(GfxBuffer buffer, const void* data, std::uint64_t bytes);

  // GLSL 4.30 sources; the uniform block sits at binding 0. 0 on a compile or link error.
  [[nodiscard]] static GfxShader makeShader(const std::string& vertex, const std::string& fragment);
  static void destroyShader(GfxShader shader);
  [[nodiscard]] static GfxPipeline makePipeline(const GfxPipelineDesc& desc);
  static void destroyPipeline(GfxPipeline pipeline);

  static void beginPass(const GfxPassAction& action, int width, int height);
  static void applyPipeline(GfxPipeline pipeline);
  static void applyBindings(const GfxBindings& bindings);
  static void applyUniforms(const void* data, std::size_t bytes);
  static void draw(int base, int count, int instances);
  static void endPass();
  static void commit();

  [[nodiscard]] static std::size_t liveBuffers();
  [[nodiscard]] static std::size_t livePipelines();
};

}  // namespace ravlo
