#include "utils/AsyncMutex.h"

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

TEST(AsyncMutexTest, releasedGuardFreesTheLock) {
  AsyncMutex mutex;
  {
    auto guard = test::await(mutex.lock());
    EXPECT_TRUE(mutex.isLocked());
  }
  EXPECT_FALSE(mutex.isLocked());
}

}  // namespace
}  // namespace veyrun
