/*
 * Checks the bounded queue by putting one side on a second thread: a push waits while the queue is
 * full, a pop waits for a block, and blocks leave in the order they came. A stop token ends a
 * waiting push. The last test pins the capacities and link state of a fresh GlobalContext.
 */
#include "app/global/ByteQueue.h"

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "app/global/GlobalContext.h"
#include "support/Waits.h"

namespace streamhop {
namespace {

TEST(ByteQueueTest, KeepsOrderAndWaitsWhileFull) {
  ByteQueue queue(2);
  queue.push("a");
  queue.push("b");
  std::atomic<bool> thirdIn{false};
  std::jthread producer([&] {
    queue.push("c");
    thirdIn = true;
  });
  // The producer cannot get in until a block leaves.
  EXPECT_FALSE(test::waitUntil([&] { return thirdIn.load(); }, std::chrono::milliseconds(200)));
  EXPECT_EQ(queue.pop(), "a");
  EXPECT_TRUE(test::waitUntil([&] { return thirdIn.load(); }));
  EXPECT_EQ(queue.pop(), "b");
  EXPECT_EQ(queue.pop(), "c");
  EXPECT_EQ(queue.size(), 0u);
}

TEST(ByteQueueTest, APushWaitingOnAFullQueueEndsWhenCancelled) {
  ByteQueue queue(1);
  queue.push("a");
  std::stop_source cancel;
  // -1 means push has not returned yet; its result then turns this into 1 or 0, so a refused push
  // differs from a waiting one.
  std::atomic<int> outcome{-1};
  std::jthread producer([&] { outcome = queue.push("b", cancel.get_token()) ? 1 : 0; });
  EXPECT_FALSE(
      test::waitUntil([&] { return outcome.load() != -1; }, std::chrono::milliseconds(200)));
  cancel.request_stop();
  ASSERT_TRUE(test::waitUntil([&] { return outcome.load() != -1; }));
  EXPECT_EQ(outcome.load(), 0);
  EXPECT_EQ(queue.size(), 1u);  // the cancelled block never got in
  EXPECT_EQ(queue.pop(), "a");
}

TEST(ByteQueueTest, PopWaitsForAPush) {
  ByteQueue queue(1);
  QByteArray got;
  std::jthread consumer([&] { got = queue.pop(); });
  queue.push("late");
  // Joining first puts the consumer's write to got before the read below.
  consumer.join();
  EXPECT_EQ(got, "late");
}

TEST(GlobalContextTest, QueuesHoldTheRelaysCapacity) {
  GlobalContext context;
  EXPECT_EQ(context.ProtocolStreamChan.capacity(), 102400u);
  EXPECT_EQ(context.VideoStreamChan.capacity(), 102400u);
  EXPECT_EQ(context.ConnectStatus.load(), LinkStatus::NotConnected);
}

}  // namespace
}  // namespace streamhop
