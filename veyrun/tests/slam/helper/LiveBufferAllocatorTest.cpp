#include "slam/helper/LiveBufferAllocator.h"

#include <malloc.h>

#include <cstdlib>

#include <gtest/gtest.h>

namespace veyrun {
namespace {

// A body of a 20,000-point cloud POST, and a little more.
constexpr std::size_t bodyBytes = 1 << 20;

// glibc's own starting thresholds mapped a block this size on its own and unmapped it at its
// free, and trimmed a freed heap top this size: the next request faulted every page in again.
TEST(LiveBufferAllocatorTest, aFreedBodySizedBlockStaysWithTheProcessForTheNextRequest) {
  keepLiveBuffersMapped();
  const struct mallinfo2 before = mallinfo2();
  void* body = std::malloc(bodyBytes);
  ASSERT_NE(body, nullptr);
  static_cast<volatile char*>(body)[bodyBytes - 1] = 1;
  const struct mallinfo2 held = mallinfo2();
  EXPECT_EQ(held.hblkhd, before.hblkhd) << "the block was mapped on its own";
  std::free(body);
  const struct mallinfo2 after = mallinfo2();
  EXPECT_EQ(after.arena, held.arena) << "the heap was trimmed at the block's free";
  EXPECT_GE(after.fordblks, bodyBytes) << "the freed block is not kept for reuse";
}

}  // namespace
}  // namespace veyrun
