/*
 * Tests how a draw state's vertex buffer grows, shrinks and fails, and the buffer pool beneath it,
 * on a real GL context. The fixture creates a hidden window, makes its context current and then
 * sets up the kit, whose messages collect in log. The upload helper ends with a commit because a
 * buffer takes one update per frame. A state without a buffer has vbuf, capacity and count all at
 * 0.
 */
#include "render/TDrawState.h"

#include <gtest/gtest.h>

#include <vector>

#include <GLFW/glfw3.h>

namespace ravlo {
namespace {

// A hidden GL 4.3 core window with the kit set up, for buffer tests without the viewer.
class GlKitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(glfwInit(), GLFW_TRUE);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 4);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    window = glfwCreateWindow(64, 64, "test", nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    glfwMakeContextCurrent(window);
    GfxKit::setup({8, 8, 4, 1, [this](std::string_view line) { log.emplace_back(line); }});
  }
  // Runs even when SetUp stopped at a failed assertion, hence the null check on window. The kit
  // shuts down first, while its context still exists.
  void TearDown() override {
    GfxKit::shutdown();
    if (window != nullptr) {
      glfwDestroyWindow(window);
    }
    glfwTerminate();
  }

  // Uploads n vertices of 32 bytes into the state, in a frame of its own.
  void upload(TDrawState& state, std::int64_t n) {
    const std::vector<std::uint8_t> data(static_cast<std::size_t>(32 * n), 1);
    UpdateDrawState(state, data.data(), 32, n);
    GfxKit::commit();
  }

  GLFWwindow* window = nullptr;
  std::vector<std::string> log;
};

struct GrowthRow {
  const char* name;
  std::int64_t initial;  // a buffer made at creation, as the fixed states have
  std::int64_t first;
  std::int64_t second;
  std::int64_t capacity;
};

// GlKitTest already derives from testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class DrawStateGrowthTest : public GlKitTest, public ::testing::WithParamInterface<GrowthRow> {};

TEST_P(DrawStateGrowthTest, GrowsToOneAndAHalfAndShrinksWhenThreeTimesTooBig) {
  TDrawState state;
  if (GetParam().initial > 0) {
    // makeBuffer takes bytes while capacity counts vertices, hence the factor 32.
    state.vbuf = GfxKit::makeBuffer(static_cast<std::uint64_t>(32 * GetParam().initial));
    state.capacity = GetParam().initial;
  }
  upload(state, GetParam().first);
  upload(state, GetParam().second);
  EXPECT_EQ(state.capacity, GetParam().capacity);
  EXPECT_EQ(state.count, GetParam().second);
  EXPECT_EQ(state.vbuf != 0, GetParam().capacity > 0);
}

// A new buffer gets room for 1.5 times the vertices: 21000 outgrow 20000 and give 31500. Since
// 9000 * 3 = 27000 is below 45000, that buffer shrinks to 13500, while 16000 * 3 = 48000 is above
// it and the buffer stays. Zero vertices release the buffer, and a later 100 start at 150.
INSTANTIATE_TEST_SUITE_P(Sizes, DrawStateGrowthTest,
                         ::testing::Values(GrowthRow{"grows", 20000, 20000, 21000, 31500},
                                           GrowthRow{"shrinks", 45000, 30000, 9000, 13500},
                                           GrowthRow{"keepsWhenUnderThreeTimes", 45000, 30000,
                                                     16000, 45000},
                                           GrowthRow{"emptyReleases", 20000, 100, 0, 0},
                                           GrowthRow{"afterEmpty", 0, 0, 100, 150}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GlKitTest, OneUpdatePerBufferAndFrame) {
  const GfxBuffer buffer = GfxKit::makeBuffer(64);
  ASSERT_NE(buffer, 0u);
  const std::vector<std::uint8_t> data(64, 2);
  EXPECT_TRUE(GfxKit::updateBuffer(buffer, data.data(), 64));
  EXPECT_FALSE(GfxKit::updateBuffer(buffer, data.data(), 64));
  GfxKit::commit();
  EXPECT_TRUE(GfxKit::updateBuffer(buffer, data.data(), 64));
  EXPECT_FALSE(GfxKit::updateBuffer(buffer, data.data(), 65));
}

TEST_F(GlKitTest, FullPoolMakesNoBufferAndLogsOnce) {
  std::vector<GfxBuffer> buffers;
  for (int i = 0; i < 8; ++i) {
    buffers.push_back(GfxKit::makeBuffer(16));
    ASSERT_NE(buffers.back(), 0u);
  }
  EXPECT_EQ(GfxKit::makeBuffer(16), 0u);
  EXPECT_EQ(GfxKit::makeBuffer(16), 0u);
  EXPECT_EQ(log.size(), 1u);
  TDrawState state;
  upload(state, 10);
  EXPECT_EQ(state.vbuf, 0u);
  EXPECT_EQ(state.capacity, 0);
  EXPECT_EQ(state.count, 0);
  // One freed slot is enough to recover: the same state gets its buffer on the next upload.
  GfxKit::destroyBuffer(buffers.back());
  upload(state, 10);
  EXPECT_NE(state.vbuf, 0u);
}

TEST_F(GlKitTest, UnallocatableBufferLeavesTheStateWithoutOne) {
  TDrawState state;
  // Far beyond any GL implementation's limit, and beyond a 32-bit size.
  UpdateDrawState(state, nullptr, 32, std::int64_t{1} << 40);
  // 2^40 vertices of 32 bytes make 2^45 bytes, a size that would become 0 if cut to 32 bits.
  EXPECT_EQ(state.vbuf, 0u);
  EXPECT_EQ(state.count, 0);
  EXPECT_EQ(log.size(), 1u);
}

}  // namespace
}  // namespace ravlo
