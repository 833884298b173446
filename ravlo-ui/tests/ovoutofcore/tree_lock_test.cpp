/*
 * Checks the sharing, exclusion and writer priority of TreeLock through std::shared_lock and
 * std::unique_lock. Threads started with std::async try to take the lock, and a timed wait on
 * their futures tells whether they got in. A timeout after settle means blocked, while ready
 * within bound means admitted.
 */
#include "ovoutofcore/tree_lock.h"

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <shared_mutex>
#include <thread>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using pcl::ovoutofcore::TreeLock;

constexpr auto settle = 500ms;  // long enough for a thread that could proceed to do so
constexpr auto bound = 10s;

TEST(TreeLockTest, ReadersShareTheLock) {
  TreeLock lock;
  // Held until the test ends, so the second reader can finish only by sharing.
  const std::shared_lock first(lock);
  auto second = std::async(std::launch::async, [&] { const std::shared_lock reader(lock); });
  EXPECT_EQ(second.wait_for(bound), std::future_status::ready);
}

TEST(TreeLockTest, WaitingWriterKeepsNewReadersOutUntilItHasFinished) {
  TreeLock lock;
  // Each thread takes its number while holding the lock, so the numbers record who was admitted
  // first: 0 for the writer, 1 for the late reader.
  std::atomic<int> order{0};
  std::atomic<int> writerDoneAt{-1};
  std::atomic<int> lateReaderAt{-1};

  std::shared_lock early1(lock);
  std::shared_lock early2(lock);

  auto writer = std::async(std::launch::async, [&] {
    const std::unique_lock exclusive(lock);
    writerDoneAt = order++;
  });
  // The writer has set its flag and waits for the two readers.
  EXPECT_EQ(writer.wait_for(settle), std::future_status::timeout);

  auto lateReader = std::async(std::launch::async, [&] {
    const std::shared_lock reader(lock);
    lateReaderAt = order++;
  });
  EXPECT_EQ(lateReader.wait_for(settle), std::future_status::timeout)
      << "a new reader passed a waiting writer";

  early1.unlock();
  EXPECT_EQ(writer.wait_for(settle), std::future_status::timeout) << "one reader still holds it";
  early2.unlock();

  ASSERT_EQ(writer.wait_for(bound), std::future_status::ready);
  ASSERT_EQ(lateReader.wait_for(bound), std::future_status::ready);
  EXPECT_EQ(writerDoneAt.load(), 0);
  EXPECT_EQ(lateReaderAt.load(), 1);
}

TEST(TreeLockTest, WritersExcludeEachOther) {
  TreeLock lock;
  std::atomic<int> inside{0};
  std::atomic<bool> overlapped{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 200; ++i) {
        const std::unique_lock exclusive(lock);
        // A second writer inside would raise the counter to 2. The counter is atomic so that an
        // overlap is counted correctly instead of being a data race itself.
        if (++inside != 1) overlapped = true;
        --inside;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_FALSE(overlapped.load());
}

}  // namespace
