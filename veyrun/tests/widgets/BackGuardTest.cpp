#include "widgets/BackGuard.h"

#include <gtest/gtest.h>

#include "support/LogLines.h"
#include "support/ManualTimerSource.h"
#include "support/TempFolders.h"
#include "support/TestTimeout.h"

namespace veyrun {
namespace {

using namespace std::chrono_literals;

BackGuard::BackPress answering(tl::expected<bool, QString> answer) {
  return [answer]() -> QCoro::Task<tl::expected<bool, QString>> { co_return answer; };
}

TEST(BackGuardTest, twoTapsWithinOneSecondCloseOnePage) {
  test::ManualTimerSource timers;
  BackGuard guard(timers);
  int closed = 0;
  test::await(guard.press({}, [&] { ++closed; }));
  timers.advance(900ms);
  test::await(guard.press({}, [&] { ++closed; }));
  EXPECT_EQ(closed, 1);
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

}  // namespace
}  // namespace veyrun
