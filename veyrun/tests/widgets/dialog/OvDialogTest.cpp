/*
 * OvDialog queues dialog requests and shows them one at a time; these tests drive it through
 * FakeDialogLayer, which records what is presented, and a manual timer source. A request enters
 * the queue unless its type is already there, the head is shown when a layer is attached and no
 * hold is set, and closing it brings up the next. The tests read the order of titles, the queue
 * size, the number of waiting timers and the calls of the queue-empty hook.
 */
#include "widgets/dialog/OvDialog.h"

#include <gtest/gtest.h>

#include "FakeDialogLayer.h"
#include "support/ManualTimerSource.h"

namespace veyrun {
namespace {

using namespace std::chrono_literals;
using test::FakeDialogLayer;

class OvDialogTest : public ::testing::Test {
 protected:
  // The layer can finish a pop at once or wait for finishPops(), and derived fixtures choose
  // which. It is attached in the body, when layer and dialogs both exist.
  explicit OvDialogTest(FakeDialogLayer::Pop pop = FakeDialogLayer::Pop::immediate) : layer(pop) {
    dialogs.attachLayer(layer);
  }

  // Puts the title into the options, because the tests tell dialogs apart by title. The future
  // belongs to this one call and may be ignored.
  QFuture<void> request(DialogType type, const QString& title, BaseDialogOptions options = {}) {
    options.title = title;
    return dialogs.showBaseDialog(type, std::move(options));
  }

  test::ManualTimerSource timers;
  FakeDialogLayer layer;
  OvDialog dialogs{timers};
};

TEST_F(OvDialogTest, showsRequestsOneAtATimeInRequestOrder) {
  request(DialogType::memoryShortage, "A");
  request(DialogType::connectionError, "B");
  request(DialogType::slamSyncException, "C");
  EXPECT_EQ(layer.titles(), QStringList({"A"}));
  // The size includes the dialog on screen: A is shown, B and C wait, which makes 3.
  EXPECT_EQ(dialogs.size(), 3);

  layer.top().confirm();
  EXPECT_EQ(layer.titles(), QStringList({"A", "B"}));
  layer.top().cancel();
  EXPECT_EQ(layer.titles(), QStringList({"A", "B", "C"}));
  EXPECT_EQ(dialogs.size(), 1);
  EXPECT_TRUE(dialogs.isShowing());

  layer.top().confirm();
  // Time moves by zero, so only work that is already due can run before the queue is found empty.
  timers.advance(0ms);
  EXPECT_EQ(dialogs.size(), 0);
  EXPECT_FALSE(dialogs.isShowing());
  EXPECT_EQ(layer.shown.size(), 3u);
}

struct DuplicateCase {
  const char* name;
  DialogType duplicateOf;
};

// Runs the same steps once against the type on screen and once against the type still waiting, as
// both must block a second request.
class OvDialogDuplicateTest : public OvDialogTest,
                              public ::testing::WithParamInterface<DuplicateCase> {};

TEST_P(OvDialogDuplicateTest, dropsASecondRequestOfAQueuedType) {
  request(DialogType::memoryShortage, "on screen");
  request(DialogType::connectionError, "waiting");
  bool duplicateRan = false;
  request(GetParam().duplicateOf, "duplicate",
          {.onConfirm = [&](BaseDialog&) { duplicateRan = true; },
           .onCancel = [&](BaseDialog&) { duplicateRan = true; }});
  // The third request was dropped, so two dialogs remain. Its title never shows and its actions
  // never run, even after both others have closed.
  EXPECT_EQ(dialogs.size(), 2);

  layer.top().confirm();
  layer.top().confirm();
  timers.advance(10s);
  EXPECT_EQ(layer.titles(), QStringList({"on screen", "waiting"}));
  EXPECT_FALSE(duplicateRan);

  // A type is blocked only while its dialog is queued. Both have closed by now, so the same type
  // is accepted and shown at once.
  request(GetParam().duplicateOf, "again");
  EXPECT_EQ(layer.titles().last(), "again") << "the type is free once its dialog closed";
}

INSTANTIATE_TEST_SUITE_P(Rows, OvDialogDuplicateTest,
                         ::testing::Values(DuplicateCase{"onScreen", DialogType::memoryShortage},
                                           DuplicateCase{"queued", DialogType::connectionError}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OvDialogTest, holdKeepsOneRetryTimerAndShowsTheHeadWithinTwoSecondsOfRelease) {
  dialogs.setHeld(true);
  request(DialogType::firmwareUpdateDevice, "A");
  request(DialogType::memoryShortage, "B");
  // These repeats are dropped as duplicates of A. Neither they nor B may start a timer of their
  // own, or every request under a hold would add another chain of retries.
  for (int i = 0; i < 20; ++i) request(DialogType::firmwareUpdateDevice, "duplicate");
  EXPECT_EQ(timers.pendingCount(), 1u);

  timers.advance(60s);
  EXPECT_TRUE(layer.shown.empty());
  EXPECT_EQ(timers.pendingCount(), 1u) << "one chain, however many requests";

  // The hold ends 700 ms after the last whole second, so the release need not fall on a retry. The
  // next retry must still come within two seconds.
  timers.advance(700ms);
  dialogs.setHeld(false);
  timers.advance(2s);
  EXPECT_EQ(layer.titles(), QStringList({"A"}));
  // A is on screen and B waits for it to close, which needs no timer.
  EXPECT_EQ(timers.pendingCount(), 0u);
}

TEST_F(OvDialogTest, holdSetWhileADialogIsUpDefersTheNext) {
  request(DialogType::firmwareUpdateDevice, "progress");
  request(DialogType::memoryShortage, "next");
  // A hold does not take down the dialog already on screen. It only keeps the next one back once
  // "progress" has closed, and a single retry timer waits for the release.
  dialogs.setHeld(true);
  layer.top().confirm();
  timers.advance(10s);
  EXPECT_EQ(layer.titles(), QStringList({"progress"}));
  EXPECT_EQ(timers.pendingCount(), 1u);
  dialogs.setHeld(false);
  timers.advance(2s);
  EXPECT_EQ(layer.titles(), QStringList({"progress", "next"}));
}

TEST(OvDialogLayerTest, requestsBeforeTheLayerExistsWaitInTheQueue) {
  test::ManualTimerSource timers;
  OvDialog dialogs(timers);
  dialogs.showBaseDialog(DialogType::connectInternet, {.title = "Tip"});
  dialogs.showBaseDialog(DialogType::locationPermission, {.title = "Location Service"});
  EXPECT_EQ(dialogs.size(), 2);
  EXPECT_FALSE(dialogs.isShowing());
  // Without a layer there is nothing to retry: no timer runs, and attachLayer() itself shows the
  // head.
  EXPECT_EQ(timers.pendingCount(), 0u);

  FakeDialogLayer layer;
  dialogs.attachLayer(layer);
  EXPECT_EQ(layer.titles(), QStringList({"Tip"}));

  // A layer that goes away leaves the dialog queued for the next one.
  dialogs.detachLayer();
  FakeDialogLayer next;
  dialogs.attachLayer(next);
  EXPECT_EQ(next.titles(), QStringList({"Tip"}));
  // "Tip" is now up on the new layer. If this call counted, it would remove "Tip" from the queue
  // and bring up the next dialog, so the size must stay 2.
  layer.shown.back().dismissed();  // late word from the old layer
  EXPECT_TRUE(dialogs.isShowing());
  EXPECT_EQ(dialogs.size(), 2);
}

TEST_F(OvDialogTest, anActionThatNeitherClosesNorNavigatesLeavesTheDialogUp) {
  int presses = 0;
  request(DialogType::formatSsdWarn, "A", {.onConfirm = [&](BaseDialog&) { ++presses; }});
  request(DialogType::memoryShortage, "B");
  // The action does not close the dialog, so it can be pressed again, and B keeps waiting however
  // much time passes.
  layer.top().confirm();
  layer.top().confirm();
  timers.advance(5s);
  EXPECT_EQ(presses, 2);
  EXPECT_EQ(layer.titles(), QStringList({"A"}));
  EXPECT_TRUE(dialogs.isShowing());

  layer.top().close();  // the caller closes it later
  EXPECT_EQ(layer.titles(), QStringList({"A", "B"}));
}

struct BackKeyCase {
  const char* name;
  bool dismissable;
  int key;
  bool closes;
};

class OvDialogBackKeyTest : public OvDialogTest,
                            public ::testing::WithParamInterface<BackKeyCase> {};

TEST_P(OvDialogBackKeyTest, backKeyClosesOnlyADismissableDialogWithoutItsActions) {
  int actions = 0;
  int hooks = 0;
  // The hook must stay silent in every row, as B is still queued and no button is pressed.
  dialogs.setOnQueueEmpty([&] { ++hooks; });
  request(DialogType::slamErrorStatus, "A",
          {.onConfirm = [&](BaseDialog&) { ++actions; },
           .onCancel = [&](BaseDialog&) { ++actions; },
           .dismissable = GetParam().dismissable});
  request(DialogType::memoryShortage, "B");

  layer.top().pressKey(GetParam().key);
  // A second title means that A closed and B took its place; one title means that A is still up.
  EXPECT_EQ(layer.titles().size(), GetParam().closes ? 2 : 1);
  EXPECT_EQ(actions, 0);
  EXPECT_EQ(hooks, 0);
}

// Escape and Back close a dismissable dialog. Enter is no back key and does nothing, and a dialog
// that is not dismissable ignores all three kinds of press tested on it or its like.
INSTANTIATE_TEST_SUITE_P(
    Rows, OvDialogBackKeyTest,
    ::testing::Values(BackKeyCase{"dismissableEscape", true, Qt::Key_Escape, true},
                      BackKeyCase{"dismissableBack", true, Qt::Key_Back, true},
                      BackKeyCase{"dismissableEnter", true, Qt::Key_Return, false},
                      BackKeyCase{"fixedEscape", false, Qt::Key_Escape, false},
                      BackKeyCase{"fixedBack", false, Qt::Key_Back, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Runs each test with both pop modes, so the hook may not depend on whether the route is gone at
// once or later.
class OvDialogHookTest : public OvDialogTest,
                         public ::testing::WithParamInterface<FakeDialogLayer::Pop> {
 protected:
  OvDialogHookTest() : OvDialogTest(GetParam()) {}
};

TEST_P(OvDialogHookTest, onQueueEmptyRunsAfterTheLastQueuedDialogsAction) {
  int hooks = 0;
  dialogs.setOnQueueEmpty([&] { ++hooks; });
  request(DialogType::stopWorkCheck, "A");
  request(DialogType::memoryShortage, "B");

  layer.top().confirm();
  // In deferred mode B can appear only after this call; in immediate mode nothing is left to
  // finish.
  layer.finishPops();
  timers.advance(0ms);
  EXPECT_EQ(hooks, 0) << "B was still waiting";
  ASSERT_EQ(layer.titles(), QStringList({"A", "B"}));

  layer.top().cancel();
  // The hook has run before finishPops(), so it follows the button press on the last queued dialog
  // and does not wait for the route to be popped.
  EXPECT_EQ(hooks, 1);
  layer.finishPops();
  timers.advance(0ms);
  EXPECT_EQ(dialogs.size(), 0);
}

TEST_P(OvDialogHookTest, theHookMayClearItself) {
  int hooks = 0;
  dialogs.setOnQueueEmpty([&] {
    ++hooks;
    // This replaces the stored hook from inside its own call, so the caller must cope with the
    // hook changing under it. B's confirm then finds none, and the count stays 1.
    dialogs.setOnQueueEmpty({});
  });
  request(DialogType::stopWorkCheck, "A");
  layer.top().confirm();
  layer.finishPops();
  request(DialogType::stopWorkCheck, "B");
  // No finishPops() is needed after this press, because the hook would run with the press itself.
  layer.top().confirm();
  EXPECT_EQ(hooks, 1);
}

INSTANTIATE_TEST_SUITE_P(Pops, OvDialogHookTest,
                         ::testing::Values(FakeDialogLayer::Pop::immediate,
                                           FakeDialogLayer::Pop::deferred),
                         [](const auto& info) {
                           return info.param == FakeDialogLayer::Pop::immediate ? "immediate"
                                                                                : "deferred";
                         });

TEST_F(OvDialogTest, theFutureOfTheCallThatShowedADialogEndsWhenItCloses) {
  QFuture<void> first = request(DialogType::memoryShortage, "A");
  QFuture<void> second = request(DialogType::connectionError, "B");
  EXPECT_FALSE(first.isFinished());
  // Only a call that puts its dialog on screen gets a future that waits. B's ended at once though
  // B has yet to be shown, so a finished future does not mean that the dialog was seen.
  EXPECT_TRUE(second.isFinished()) << "B waited behind A";
  layer.top().confirm();
  EXPECT_TRUE(first.isFinished());
}

// Unlike a base dialog, a simple one closes by itself after its action has run.
TEST_F(OvDialogTest, simpleDialogRunsItsActionThenCloses) {
  QStringList calls;
  dialogs.showSimpleDialog(DialogType::connectInternet,
                           {.title = "Tip",
                            .content = "Connect",
                            .onConfirm = [&](BaseDialog& dialog) { calls << dialog.title(); }});
  request(DialogType::memoryShortage, "next");
  ASSERT_EQ(layer.shown.size(), 1u);
  EXPECT_EQ(layer.shown.front().kind, DialogKind::simple);
  BaseDialog& tip = layer.top();
  EXPECT_TRUE(tip.showConfirm());
  EXPECT_FALSE(tip.showCancel());
  EXPECT_EQ(tip.confirmText(), "Confirm");

  // Neither press has an effect: the dialog is not dismissable, and its cancel button is hidden,
  // so cancel() is ignored. Confirm is the only way out.
  tip.pressKey(Qt::Key_Escape);
  tip.cancel();  // hidden button
  EXPECT_EQ(layer.titles(), QStringList({"Tip"}));
  tip.confirm();
  // The action read the title from the dialog it was given, so that dialog was still alive when
  // the action ran.
  EXPECT_EQ(calls, QStringList({"Tip"}));
  EXPECT_EQ(layer.titles(), QStringList({"Tip", "next"}));
}

TEST_F(OvDialogTest, simpleDialogWithCancelShowsBothButtons) {
  int cancels = 0;
  dialogs.showSimpleDialog(DialogType::calibrationSnError,
                           {.title = "T",
                            .cancelText = "Ignore",
                            .onCancel = [&](BaseDialog&) { ++cancels; },
                            .showCancel = true});
  EXPECT_TRUE(layer.top().showCancel());
  EXPECT_EQ(layer.top().cancelText(), "Ignore");
  // Cancel behaves like confirm in a simple dialog: the action runs once, then the dialog closes
  // without being told to.
  layer.top().cancel();
  EXPECT_EQ(cancels, 1);
  EXPECT_FALSE(dialogs.isShowing());
}

}  // namespace
}  // namespace veyrun
