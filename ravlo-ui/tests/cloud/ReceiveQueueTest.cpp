/*
 * Checks the bounded queue: a push beyond 127 clouds drops the oldest and still succeeds, a push
 * is refused while the open flag is false, and clear leaves nothing to pop.
 */
#include "cloud/ReceiveQueue.h"

#include <gtest/gtest.h>

namespace ravlo {
namespace {

// Carries the tag in width, so that a popped cloud can be recognised without any points.
CloudPtr cloudTagged(int tag) {
  CloudPtr cloud = makeCloud();
  cloud->width = static_cast<std::uint32_t>(tag);
  return cloud;
}

TEST(ReceiveQueueTest, KeepsTheNewest127WithoutBlocking) {
  ReceiveQueue queue;
  const std::atomic<bool> open{true};
  // Tags 0 to 127 are one push too many, so tag 0 goes and tag 1 is the oldest left.
  for (int i = 0; i < 128; ++i) {
    ASSERT_TRUE(queue.push(cloudTagged(i), open));
  }
  EXPECT_EQ(queue.size(), 127u);
  const auto oldest = queue.tryPopOldest();
  ASSERT_TRUE(oldest);
  EXPECT_EQ((*oldest)->width, 1u);
}

TEST(ReceiveQueueTest, RefusesWhileClosedAndEmptiesOnClear) {
  ReceiveQueue queue;
  std::atomic<bool> open{false};
  EXPECT_FALSE(queue.push(cloudTagged(1), open));
  EXPECT_EQ(queue.size(), 0u);
  open = true;
  ASSERT_TRUE(queue.push(cloudTagged(2), open));
  queue.clear();
  EXPECT_FALSE(queue.tryPopOldest());
}

}  // namespace
}  // namespace ravlo
