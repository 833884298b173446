#include "utils/AsyncMutex.h"

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <qcoro/qcorotimer.h>

#include "support/TestTimeout.h"

namespace veyrun {
namespace {

QCoro::Task<> holdFor(AsyncMutex& mutex, std::vector<int>& order, int id, int holdMs) {
  auto guard = co_await mutex.lock();
  order.push_back(id);
  if (holdMs > 0) co_await QCoro::sleepFor(std::chrono::milliseconds(holdMs));
  order.push_back(-id);
}

TEST(AsyncMutexTest, servesWaitersInCallOrderOneAtATime) {
  AsyncMutex mutex;
  std::vector<int> order;
  // The first holder sleeps longest: a lock that is not first-come first-served,
  // or not exclusive, would interleave the pairs.
  auto a = holdFor(mutex, order, 1, 50);
  auto b = holdFor(mutex, order, 2, 10);
  auto c = holdFor(mutex, order, 3, 0);
  test::await(std::move(a));
  test::await(std::move(b));
  test::await(std::move(c));
  EXPECT_EQ(order, (std::vector<int>{1, -1, 2, -2, 3, -3}));
  EXPECT_FALSE(mutex.isLocked());
}

// Holds the lock and, while holding it, queues a second holder behind itself.
QCoro::Task<> holdAndQueue(AsyncMutex& mutex, std::vector<int>& order, QCoro::Task<>& inner) {
  auto guard = co_await mutex.lock();
  order.push_back(1);
  inner = holdFor(mutex, order, 2, 0);
  co_await QCoro::sleepFor(std::chrono::milliseconds(20));
  order.push_back(-1);
}

TEST(AsyncMutexTest, waiterQueuedFromInsideHolderStartsAfterHolderEnds) {
  AsyncMutex mutex;
  std::vector<int> order;
  QCoro::Task<> inner;
  test::await(holdAndQueue(mutex, order, inner));
  test::await(std::move(inner));
  EXPECT_EQ(order, (std::vector<int>{1, -1, 2, -2}));
}

QCoro::Task<AsyncMutex::Guard> acquire(AsyncMutex& mutex) {
  co_return co_await mutex.lock();
}

TEST(AsyncMutexTest, releasedGuardFreesTheLock) {
  AsyncMutex mutex;
  {
    auto guard = test::await(acquire(mutex));
    EXPECT_TRUE(mutex.isLocked());
  }
  EXPECT_FALSE(mutex.isLocked());
}

// A coroutine whose frame its owner frees while it is suspended, as the owner of a coroutine
// frame that goes away mid-wait does.
class DroppableWaiter {
 public:
  struct promise_type {
    DroppableWaiter get_return_object() {
      return DroppableWaiter(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_never initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };
  explicit DroppableWaiter(std::coroutine_handle<promise_type> frame) : frame(frame) {}
  DroppableWaiter(DroppableWaiter&& other) noexcept : frame(std::exchange(other.frame, {})) {}
  DroppableWaiter(const DroppableWaiter&) = delete;
  DroppableWaiter& operator=(const DroppableWaiter&) = delete;
  DroppableWaiter& operator=(DroppableWaiter&&) = delete;
  ~DroppableWaiter() {
    if (frame) frame.destroy();
  }
  [[nodiscard]] bool isDone() const { return frame.done(); }

 private:
  std::coroutine_handle<promise_type> frame;
};

DroppableWaiter markWhenHeld(AsyncMutex& mutex, std::vector<int>& order, int id) {
  auto guard = co_await mutex.lock();
  order.push_back(id);
}

TEST(AsyncMutexTest, aWaiterFreedBeforeItsTurnLeavesTheLine) {
  struct Case {
    const char* name;
    bool freedAfterTheHandOver;  // the lock was passed to it, its resumption still queued
  };
  for (const Case c : {Case{"freed while queued", false}, Case{"freed when handed", true}}) {
    SCOPED_TRACE(c.name);
    AsyncMutex mutex;
    std::vector<int> order;
    std::optional<AsyncMutex::Guard> holder(test::await(acquire(mutex)));
    auto first = std::make_unique<DroppableWaiter>(markWhenHeld(mutex, order, 1));
    const DroppableWaiter second = markWhenHeld(mutex, order, 2);
    ASSERT_EQ(mutex.waiting(), 2u);
    if (c.freedAfterTheHandOver) {
      holder.reset();
      first.reset();
    } else {
      first.reset();
      EXPECT_EQ(mutex.waiting(), 1u);
      holder.reset();
    }
    // The freed waiter is never resumed; the lock goes on to the next one in line.
    ASSERT_TRUE(test::waitUntil([&] { return second.isDone(); }));
    EXPECT_EQ(order, std::vector<int>{2});
    EXPECT_FALSE(mutex.isLocked());
    EXPECT_EQ(mutex.waiting(), 0u);
  }
}

}  // namespace
}  // namespace veyrun
