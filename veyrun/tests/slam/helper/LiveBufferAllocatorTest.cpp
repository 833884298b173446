#include "slam/helper/LiveBufferAllocator.h"

#include <malloc.h>

#include <array>
#include <cstdlib>

#include <gtest/gtest.h>

#include "support/ResidentMemory.h"

namespace veyrun {
namespace {

// The buffers of one POST of a 20,000-point cloud, in pieces the heap serves (below the size
// at which a block gets a mapping of its own).
constexpr std::size_t pieceBytes = 64 * 1024;
constexpr std::size_t pieces = 24;

// With glibc's own 128 KiB trim threshold the freed top of the heap went back to the kernel at
// the last free, and the next request faulted every page in again.
TEST(LiveBufferAllocatorTest, theFreedBuffersOfARequestStayWithTheProcessForTheNext) {
  // A sanitizer brings its own allocator, which neither takes these settings nor reports in
  // mallinfo2.
  if (!test::residentMemoryShowsWhatIsHeld) GTEST_SKIP() << "not glibc's allocator";
  keepFreedHeapTop();
  std::array<void*, pieces> buffers{};
  for (void*& buffer : buffers) {
    buffer = std::malloc(pieceBytes);
    ASSERT_NE(buffer, nullptr);
    static_cast<volatile char*>(buffer)[pieceBytes - 1] = 1;
  }
  const struct mallinfo2 held = mallinfo2();
  for (auto it = buffers.rbegin(); it != buffers.rend(); ++it) std::free(*it);
  const struct mallinfo2 after = mallinfo2();
  EXPECT_EQ(after.arena, held.arena) << "the heap was trimmed at the last free";
  EXPECT_GE(after.fordblks, pieces * pieceBytes) << "the freed buffers are not kept for reuse";
}

}  // namespace
}  // namespace veyrun
