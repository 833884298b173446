/*
 * Drives BackGuard with a clock that moves only when a test advances it. A press asks the optional
 * back callback, then runs the closing callback unless the answer is false; an error or an
 * exception from the back callback is logged and still closes. For one second after a press the
 * guard is busy and drops further ones.
 */
#include "widgets/BackGuard.h"

#include <stdexcept>

#include <QTimer>

#include <qcoro/qcorotimer.h>

#include <gtest/gtest.h>

#include "support/LogLines.h"
#include "support/ManualTimerSource.h"
#include "support/TempFolders.h"
#include "support/TestTimeout.h"

namespace veyrun {
namespace {

using namespace std::chrono_literals;

// The coroutine reads the answer from the lambda object, not from its own frame. It never waits,
// so it is finished before that object can go away.
BackGuard::BackPress answering(tl::expected<bool, QString> answer) {
  return [answer]() -> QCoro::Task<tl::expected<bool, QString>> { co_return answer; };
}

TEST(BackGuardTest, twoTapsWithinOneSecondCloseOnePage) {
  test::ManualTimerSource timers;
  BackGuard guard(timers);
  int closed = 0;
  // An empty callback means there is nobody to ask, so the press closes at once.
  test::await(guard.press({}, [&] { ++closed; }));
  timers.advance(900ms);
  test::await(guard.press({}, [&] { ++closed; }));
  EXPECT_EQ(closed, 1);
  // 900 ms plus 100 ms makes the full second since the first press, so the dropped press in
  // between did not start the second anew.
  timers.advance(100ms);
  test::await(guard.press({}, [&] { ++closed; }));
  EXPECT_EQ(closed, 2);
}

TEST(BackGuardTest, answerDecidesAndFailureStillClosesWithALogLine) {
  test::TempFolders folders;
  test::ManualTimerSource timers;
  BackGuard guard(timers);
  int closed = 0;
  test::await(guard.press(answering(false), [&] { ++closed; }));
  EXPECT_EQ(closed, 0);
  timers.advance(1s);
  test::await(guard.press(answering(tl::unexpected(QStringLiteral("boom"))), [&] { ++closed; }));
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(test::logLines(folders.get().appSupport)
                .filter(" E PageHeader::onBackPress Something went wrong boom")
                .size(),
            1);
}

// A back callback that throws, before its task exists or after it has waited once.
struct ThrowingCase {
  const char* name;
  BackGuard::BackPress onBackPress;
};

TEST(BackGuardTest, throwingBackCallbackIsLoggedClosesAndTheGuardStillClears) {
  // Without co_await or co_return the first lambda is a plain function: it throws at the call and
  // no task ever exists. The second is a coroutine, so its exception is stored in the task and
  // comes out where that is awaited.
  const std::vector<ThrowingCase> cases{
      {"at the call",
       []() -> QCoro::Task<tl::expected<bool, QString>> { throw std::runtime_error("at once"); }},
      {"after a wait",
       []() -> QCoro::Task<tl::expected<bool, QString>> {
         QTimer tick;
         tick.start(1);
         co_await tick;
         throw std::runtime_error("later");
       }},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    // New folders for each row, so the log line count starts at zero.
    test::TempFolders folders;
    test::ManualTimerSource timers;
    BackGuard guard(timers);
    int closed = 0;
    test::await(guard.press(row.onBackPress, [&] { ++closed; }));
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(test::logLines(folders.get().appSupport)
                  .filter(" E PageHeader::onBackPress Something went wrong ")
                  .size(),
              1);
    EXPECT_TRUE(guard.isBusy());
    timers.advance(1s);
    EXPECT_FALSE(guard.isBusy());
    test::await(guard.press({}, [&] { ++closed; }));
    EXPECT_EQ(closed, 2);
  }
}

TEST(BackGuardTest, closingThatThrowsStillClearsTheGuard) {
  test::ManualTimerSource timers;
  BackGuard guard(timers);
  bool threw = false;
  // Caught inside the awaited task: the test's waitFor does not pass an exception on.
  test::await([&]() -> QCoro::Task<> {
    try {
      // Unlike a throwing back callback, a throwing close callback reaches the caller of press().
      // The busy second must still end afterwards, or no later press would get through.
      co_await guard.press({}, [] { throw std::runtime_error("route gone"); });
    } catch (const std::runtime_error&) {
      threw = true;
    }
  }());
  EXPECT_TRUE(threw);
  timers.advance(1s);
  EXPECT_FALSE(guard.isBusy());
}

TEST(BackGuardTest, goneGuardLeavesNoTimerBehind) {
  test::ManualTimerSource timers;
  {
    // The guard goes away while its one-second timer is still pending. Its destructor has to
    // cancel that timer, as the callback would otherwise run on a destroyed object.
    BackGuard guard(timers);
    test::await(guard.press({}, [] {}));
  }
  EXPECT_EQ(timers.pendingCount(), 0u);
}

}  // namespace
}  // namespace veyrun
