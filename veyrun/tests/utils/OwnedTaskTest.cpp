/*
 * Tests coroutines tied to an owner. While the owner lives they run on normally; once it is
 * destroyed or ends its tasks, the next resume goes no further into the body, and OwnerGone
 * travels up to whoever awaits. Each test starts a chain of waitFor, outer and inner that stops at
 * a signal of peer, then renames or destroys peer to wake it.
 */
#include "utils/OwnedTask.h"

#include <memory>
#include <optional>

#include <QObject>

#include <gtest/gtest.h>

#include "support/TestTimeout.h"
#include "utils/Detached.h"
#include "utils/SignalWait.h"

namespace veyrun {
namespace {

// A screen whose coroutines wait on a signal of `peer`; `steps` counts the lines run after
// each wait, `held` stays in the frames until they end.
class Screen final : public QObject, public TaskOwner {
 public:
  explicit Screen(QObject& peer) : peer(peer) {}

  OwnedTask<int> inner(std::shared_ptr<int> held) {
    static_cast<void>(held);
    const auto answer = co_await nextSignal(&peer, &QObject::objectNameChanged);
    ++steps;
    // The answer is empty if the sender went away, which becomes -1; otherwise the result is the
    // length of the new name, so "four" gives 4.
    co_return answer ? static_cast<int>(answer->size()) : -1;
  }
  OwnedTask<int> outer(std::shared_ptr<int> held) {
    const int value = co_await inner(held);
    ++steps;
    co_return value;
  }
  OwnedTask<> waitOnly() { co_await outer(std::make_shared<int>(0)); }
  void close() { endTasks(); }
  auto callback(int& calls) {
    return bound([&calls] { ++calls; });
  }

  int steps = 0;

 private:
  QObject& peer;
};

// Turns the outcome into something a test can poll: got for a value, gone for an owner that ended.
QCoro::Task<> waitFor(Screen& screen, std::shared_ptr<int> held, std::optional<int>& got,
                      bool& gone) {
  try {
    got = co_await screen.outer(std::move(held));
  } catch (const OwnerGone&) {
    gone = true;
  }
}

TEST(OwnedTaskTest, aLiveOwnersCoroutinesRunOn) {
  QObject peer;
  Screen screen(peer);
  const auto held = std::make_shared<int>(0);
  std::optional<int> got;
  bool gone = false;
  auto waiting = waitFor(screen, held, got, gone);
  peer.setObjectName(QStringLiteral("four"));
  ASSERT_TRUE(test::waitUntil([&] { return got.has_value(); }));
  EXPECT_EQ(*got, 4);
  // One step in inner and one in outer, so both went on after their waits.
  EXPECT_EQ(screen.steps, 2);
  EXPECT_FALSE(gone);
  EXPECT_EQ(held.use_count(), 1);
}

TEST(OwnedTaskTest, anOwnerGoneEndsItsCoroutinesAtTheNextResumeAndTheirWaitersWithThem) {
  QObject peer;
  auto screen = std::make_unique<Screen>(peer);
  const auto held = std::make_shared<int>(0);
  std::optional<int> got;
  bool gone = false;
  auto waiting = waitFor(*screen, held, got, gone);
  EXPECT_GT(held.use_count(), 1);
  // Both coroutines are suspended at this point; the rename below resumes the inner one after its
  // owner is gone.
  screen.reset();
  peer.setObjectName(QStringLiteral("late"));
  ASSERT_TRUE(test::waitUntil([&] { return gone; })) << "the waiter never heard of the end";
  EXPECT_FALSE(got.has_value());
  EXPECT_EQ(held.use_count(), 1) << "the frames kept what they held";
}

TEST(OwnedTaskTest, aSenderThatGoesEndsTheSignalWaitAsNothing) {
  auto peer = std::make_unique<QObject>();
  Screen screen(*peer);
  std::optional<int> got;
  bool gone = false;
  auto waiting = waitFor(screen, std::make_shared<int>(0), got, gone);
  // Here the sender goes and the owner stays, so the chain finishes with -1 instead of OwnerGone.
  peer.reset();
  ASSERT_TRUE(test::waitUntil([&] { return got.has_value(); })) << "the wait never ended";
  EXPECT_EQ(*got, -1);
  EXPECT_FALSE(gone);
}

TEST(OwnedTaskTest, endedTasksAndBoundCallbacksDoNothingMoreAndADetachedEndIsNoError) {
  QObject peer;
  Screen screen(peer);
  int calls = 0;
  auto callback = screen.callback(calls);
  callback();
  EXPECT_EQ(calls, 1);
  int reported = 0;
  setAsyncErrorHandler([&reported](const QString&, const QString&) { ++reported; });
  detach(screen.waitOnly());
  screen.close();
  callback();
  EXPECT_EQ(calls, 1) << "a bound callback ran after its owner ended";
  peer.setObjectName(QStringLiteral("late"));
  ASSERT_TRUE(test::turnTheLoop());
  // Neither coroutine got past its wait, and the detached chain's OwnerGone was not reported as an
  // error.
  EXPECT_EQ(screen.steps, 0);
  EXPECT_EQ(reported, 0);
  // The handler refers to a local counter, so it must be removed before the test returns.
  setAsyncErrorHandler({});
}

}  // namespace
}  // namespace veyrun
