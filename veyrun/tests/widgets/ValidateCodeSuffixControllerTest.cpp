/*
 * The send button of a validation code field is tested here: it calls a Send coroutine, and a true
 * answer starts a count-down shown in its label. Time is moved by hand through ManualTimerSource,
 * while waitUntil() waits for the coroutine's effect. The tests also cover refused, failed and
 * throwing sends, a code that was already sent, and removal during the count-down.
 */
#include "widgets/ValidateCodeSuffixController.h"

#include <stdexcept>

#include <gtest/gtest.h>

#include "support/ManualTimerSource.h"
#include "support/TestTimeout.h"

namespace veyrun {
namespace {

using namespace std::chrono_literals;

// Builds a Send that counts its calls and gives a fixed answer. It keeps only a pointer to the
// counter, so the int must outlive every controller that may still send.
ValidateCodeSuffixController::Send answering(tl::expected<bool, QString> answer, int* calls) {
  return [answer, calls]() -> QCoro::Task<tl::expected<bool, QString>> {
    ++*calls;
    co_return answer;
  };
}

TEST(ValidateCodeSuffixTest, countsDownAndOffersSendAgainAfter61Seconds) {
  test::ManualTimerSource timers;
  int sends = 0;
  int finished = 0;
  ValidateCodeSuffixController suffix(timers, ValidateCodeStatus::beforeSend,
                                      answering(true, &sends), [&] { ++finished; });
  EXPECT_EQ(suffix.label(), "Send");
  suffix.send();
  // The count-down starts only after the answer has arrived, so the test waits for the first label
  // before moving time.
  ASSERT_TRUE(test::waitUntil([&] { return suffix.label() == "60 s"; }));
  suffix.send();  // ignored during the count-down
  // After 60 seconds the label has gone from "60 s" to "0 s" and the count-down is still on. It
  // takes one more second to bring back "Send" and run the finished callback, 61 in all.
  timers.advance(60s);
  EXPECT_EQ(suffix.label(), "0 s");
  EXPECT_EQ(finished, 0);
  timers.advance(1s);
  EXPECT_EQ(suffix.label(), "Send");
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(sends, 1);
}

TEST(ValidateCodeSuffixTest, refusedOrFailedSendKeepsSendAtOnce) {
  // A false answer and an error must end the same way: no count-down, and the button usable at
  // once.
  for (const auto& answer : {tl::expected<bool, QString>(false),
                             tl::expected<bool, QString>(tl::unexpected(QString("offline")))}) {
    test::ManualTimerSource timers;
    int sends = 0;
    ValidateCodeSuffixController suffix(timers, ValidateCodeStatus::beforeSend,
                                        answering(answer, &sends), {});
    suffix.send();
    ASSERT_TRUE(test::waitUntil([&] { return sends == 1; }));
    // The counter goes up before the coroutine returns its answer, so waiting events are processed
    // once more before the label is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(suffix.label(), "Send");
    suffix.send();
    ASSERT_TRUE(test::waitUntil([&] { return sends == 2; }));
    // No timer is waiting, so neither of the two sends started a count-down.
    EXPECT_EQ(timers.pendingCount(), 0u);
  }
}

TEST(ValidateCodeSuffixTest, sendThatThrowsKeepsSendAtOnce) {
  test::ManualTimerSource timers;
  int sends = 0;
  ValidateCodeSuffixController suffix(timers, ValidateCodeStatus::beforeSend,
                                      [&sends]() -> QCoro::Task<tl::expected<bool, QString>> {
                                        ++sends;
                                        throw std::runtime_error("no network");
                                      },
                                      {});
  suffix.send();
  ASSERT_TRUE(test::waitUntil([&] { return sends == 1; }));
  // A second send gets through, so the exception neither escapes send() nor leaves the button
  // blocked.
  suffix.send();
  ASSERT_TRUE(test::waitUntil([&] { return sends == 2; }));
  EXPECT_EQ(suffix.label(), "Send");
  EXPECT_FALSE(suffix.isCounting());
}

TEST(ValidateCodeSuffixTest, alreadySentIsDimmedAndNeverCounts) {
  test::ManualTimerSource timers;
  int sends = 0;
  ValidateCodeSuffixController suffix(timers, ValidateCodeStatus::sent, answering(true, &sends),
                                      {});
  EXPECT_TRUE(suffix.dimmed());
  // With the status sent, a press still sends, but even a true answer starts no count-down.
  suffix.send();
  ASSERT_TRUE(test::waitUntil([&] { return sends == 1; }));
  EXPECT_FALSE(suffix.isCounting());
  EXPECT_EQ(suffix.label(), "Send");
}

TEST(ValidateCodeSuffixTest, removedDuringTheCountDownStopsItsTimer) {
  test::ManualTimerSource timers;
  int sends = 0;
  int finished = 0;
  {
    // The inner block destroys the controller in the middle of its count-down. Its timer must go
    // with it; the 120 seconds that follow are well past the 61 at which the finished callback
    // would have run.
    ValidateCodeSuffixController suffix(timers, ValidateCodeStatus::beforeSend,
                                        answering(true, &sends), [&] { ++finished; });
    suffix.send();
    ASSERT_TRUE(test::waitUntil([&] { return suffix.isCounting(); }));
  }
  EXPECT_EQ(timers.pendingCount(), 0u);
  timers.advance(120s);
  EXPECT_EQ(finished, 0);
}

}  // namespace
}  // namespace veyrun
