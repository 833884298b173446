/*
 * Checks how a wait on a request ends when a cancel token may fire before, during or after the
 * answer. The request is a coroutine listening for a QObject's name change, so a test answers it
 * by renaming the object. Each test starts the wait, then orders the answer and the cancel
 * differently and lets the event loop turn until the wait is ready. A weak pointer shows how long
 * the request holds on to the object it was given to keep.
 */
#include "utils/CancellableWait.h"

#include <memory>
#include <optional>
#include <stdexcept>

#include <QObject>

#include <gtest/gtest.h>
#include <qcoro/qcorosignal.h>

#include "support/TestTimeout.h"

namespace veyrun {
namespace {

using test::waitUntil;

// A request whose answer the test gives: the object's next name, a number; "refused" throws.
using HeldAnswer = QObject;

// Qt emits the change signal only if the name differs from the current one, so an answer must be a
// new, non-empty text.
void give(HeldAnswer& answer, const QString& text) {
  answer.setObjectName(text);
}

QCoro::Task<int> answerOfHeld(HeldAnswer& answer) {
  const auto given = co_await qCoro(&answer, &QObject::objectNameChanged);
  const QString text = std::get<0>(given);
  if (text == QLatin1String("refused")) throw std::runtime_error("refused");
  co_return text.toInt();
}

// QCoro tasks start running when called, so the request is already listening when this returns and
// an answer given next is not missed.
QCoro::Task<std::optional<int>> waitForHeldAnswer(CancelToken token, HeldAnswer& answer,
                                                  std::shared_ptr<void> keep = {}) {
  auto waiting = unlessCancelled(std::move(token), answerOfHeld(answer), std::move(keep));
  co_return co_await std::move(waiting);
}

TEST(CancellableWaitTest, anAnswerBeforeAnyCancelIsTheWaitsValue) {
  HeldAnswer answer;
  CancelToken token;
  auto wait = waitForHeldAnswer(token, answer);
  EXPECT_FALSE(wait.isReady());
  give(answer, QStringLiteral("7"));
  ASSERT_TRUE(waitUntil([&] { return wait.isReady(); }));
  token.cancel(QStringLiteral("late"));
  EXPECT_EQ(test::await(std::move(wait)), 7);
}

TEST(CancellableWaitTest, aCancelEndsTheWaitOnALaterTurnWhileTheRequestKeepsWhatItWorksOn) {
  HeldAnswer answer;
  CancelToken token;
  auto kept = std::make_shared<int>(1);
  const std::weak_ptr<int> watched = kept;
  // Moving kept leaves the test without a strong reference, so watched tells only whether the wait
  // or its request still holds the object.
  auto wait = waitForHeldAnswer(token, answer, std::move(kept));
  token.cancel(QStringLiteral("gone"));
  EXPECT_FALSE(wait.isReady()) << "the waiter resumed inside cancel()";
  ASSERT_TRUE(waitUntil([&] { return wait.isReady(); }));
  EXPECT_EQ(test::await(std::move(wait)), std::nullopt);
  EXPECT_FALSE(watched.expired()) << "the request still runs on what it works on";
  give(answer, QStringLiteral("7"));
  EXPECT_TRUE(waitUntil([&] { return watched.expired(); })) << "released when it ended";
}

TEST(CancellableWaitTest, anAnswerBetweenTheCancelAndTheWaitersTurnIsDropped) {
  HeldAnswer answer;
  CancelToken token;
  auto wait = waitForHeldAnswer(token, answer);
  // The answer is on its way (queued) when the cancel comes, and arrives before the waiter's turn.
  give(answer, QStringLiteral("7"));
  token.cancel(QStringLiteral("gone"));
  ASSERT_TRUE(waitUntil([&] { return wait.isReady(); }));
  EXPECT_EQ(test::await(std::move(wait)), std::nullopt);
}

// No event loop turn is needed here: the wait is ready on return with no value. The request was
// started all the same and keeps its object until the answer arrives.
TEST(CancellableWaitTest, aTokenCancelledBeforeTheWaitEndsItAtOnce) {
  HeldAnswer answer;
  CancelToken token;
  token.cancel(QStringLiteral("gone already"));
  auto kept = std::make_shared<int>(1);
  const std::weak_ptr<int> watched = kept;
  auto wait = waitForHeldAnswer(token, answer, std::move(kept));
  ASSERT_TRUE(wait.isReady());
  EXPECT_EQ(test::await(std::move(wait)), std::nullopt);
  EXPECT_FALSE(watched.expired());
  give(answer, QStringLiteral("7"));
  EXPECT_TRUE(waitUntil([&] { return watched.expired(); }));
}

TEST(CancellableWaitTest, aThrowingRequestThrowsToItsWaiter) {
  HeldAnswer answer;
  auto wait = waitForHeldAnswer(CancelToken(), answer);
  give(answer, QStringLiteral("refused"));
  bool threw = false;
  // The lambda object is gone once this statement ends, while its coroutine may still be
  // suspended. The task and the flag are therefore parameters, which live in the coroutine frame,
  // and not captures.
  auto caught = [](QCoro::Task<std::optional<int>> waiting, bool& seen) -> QCoro::Task<> {
    try {
      co_await std::move(waiting);
    } catch (const std::runtime_error&) {
      seen = true;
    }
  }(std::move(wait), threw);
  EXPECT_TRUE(waitUntil([&] { return threw; }));
}

}  // namespace
}  // namespace veyrun
