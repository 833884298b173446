/*
 * Drives a controller through events and checks what its listeners get: states that differ from
 * the last one, and one-off notices. `FormController` waits in a coroutine for a reply that the
 * test emits, and asks its life guard before it touches itself again, so the reply can come while
 * the controller is open, closed or already freed. `GuardingController` puts a plain callback
 * through the same three cases. The last tests cover `OperateState`, whose equality helps decide
 * whether a form state counts as new.
 */
#include "kavo/ui/common/StateController.h"

#include <optional>
#include <variant>
#include <vector>

#include <gtest/gtest.h>
#include <QCoroSignal>
#include <QCoroTask>
#include <QObject>

#include "kavo/ui/common/OperateState.h"
#include "support/TestTimeout.h"

namespace kavo::test {
namespace {

// A reply that the test answers when it likes.
class PendingReply : public QObject {
  Q_OBJECT
 Q_SIGNALS:
  void finished(int value);
};

struct FormState {
  int value = 0;
  OperateState operate{};
  // Compares `operate` as well, so a fresh operate object makes the state unequal even when
  // `value` and the bits are the same.
  bool operator==(const FormState&) const = default;

  // An empty argument keeps the present field: from `value` 3, `copyWith(std::nullopt, op)` keeps
  // the 3 and changes only `operate`.
  [[nodiscard]] FormState copyWith(std::optional<int> nextValue = std::nullopt,
                                   std::optional<OperateState> nextOperate = std::nullopt) const {
    return {nextValue.value_or(value), nextOperate.value_or(operate)};
  }
};

struct SetValue {
  int value;
};
struct StartSave {};
struct Saved {};
using FormEvent = std::variant<SetValue, StartSave, Saved>;

// A form that saves through a reply it waits for.
class FormController final : public StateController<FormState, FormEvent, QString> {
 public:
  explicit FormController(PendingReply& reply) : StateController(FormState{}), reply(reply) {}
  // Closes while the derived part still exists; a virtual call from the base destructor would no
  // longer reach this class's `onClose`.
  ~FormController() override { close(); }
  int closes = 0;
  // Where a save's task records, once its reply came, whether it found the controller open.
  std::vector<bool>* resumedOpen = nullptr;

 protected:
  void onEvent(const FormEvent& event) override {
    if (const auto* set = std::get_if<SetValue>(&event)) {
      emitState(state().copyWith(set->value));
    } else if (std::holds_alternative<StartSave>(event)) {
      // The operation is marked before the wait starts, so listeners see it running until `Saved`
      // takes the mark off.
      emitState(state().copyWith(std::nullopt, state().operate.add()));
      save();
    } else {
      // The cleared state goes out before the notice, so whoever acts on the notice finds the
      // operation already ended.
      emitState(state().copyWith(std::nullopt, state().operate.remove()));
      notify("saved");
    }
  }
  void onClose() override { ++closes; }

 private:
  QCoro::Task<> save() {
    // Both locals are taken before the wait and live in the coroutine's own frame. After the wait
    // `this` may be freed, so no member may be read until the guard says the controller is alive.
    const auto alive = life();
    auto* const seen = resumedOpen;
    const auto answer = co_await qCoro(&reply, &PendingReply::finished);
    if (seen) seen->push_back(alive.alive());
    if (!alive.alive()) co_return;
    emitState(state().copyWith(answer));
    add(Saved{});
  }

  PendingReply& reply;
};

// The callbacks hold `this`, so a recorder must stay where it was built. The lists are declared
// before the subscriptions, so they exist before a callback can fill them and outlast the
// subscriptions at destruction.
struct Recorder {
  std::vector<FormState> states;
  std::vector<QString> notices;
  veyrun::Subscription stateSub;
  veyrun::Subscription noticeSub;
  explicit Recorder(FormController& controller)
      : stateSub(controller.listenState([this](const FormState& s) { states.push_back(s); })),
        noticeSub(controller.listenNotice([this](const QString& n) { notices.push_back(n); })) {}
};

TEST(StateController, AnEqualStateIsNotDeliveredAgain) {
  PendingReply reply;
  FormController controller(reply);
  Recorder seen(controller);
  controller.add(SetValue{3});
  // The copy carries the same `operate` object along, so this state equals the first one, and 3,
  // 3, 4 gives two deliveries.
  controller.add(SetValue{3});
  controller.add(SetValue{4});
  ASSERT_EQ(seen.states.size(), 2u);
  EXPECT_EQ(seen.states[0].value, 3);
  EXPECT_EQ(seen.states[1].value, 4);
  EXPECT_TRUE(seen.notices.empty());
}

TEST(StateController, AWaitingHandlerEndsInStateAndOneNotice) {
  PendingReply reply;
  FormController controller(reply);
  Recorder seen(controller);
  controller.add(StartSave{});
  ASSERT_EQ(seen.states.size(), 1u);
  EXPECT_TRUE(seen.states[0].operate.has(OperateState::defaultMask));
  Q_EMIT reply.finished(9);
  // The notice is the last thing a save sends, so once it is in, the checks below see the finished
  // state.
  ASSERT_TRUE(veyrun::test::waitUntil([&] { return !seen.notices.empty(); }));
  EXPECT_EQ(controller.state().value, 9);
  EXPECT_EQ(controller.state().operate.flags(), 0);
  // The value, then the cleared operation: the same bits as at the start are still a new state.
  EXPECT_EQ(seen.states.size(), 3u);
  EXPECT_EQ(seen.notices, std::vector<QString>{"saved"});
}

TEST(StateController, AfterCloseNothingIsHandledOrDelivered) {
  PendingReply reply;
  FormController controller(reply);
  Recorder seen(controller);
  controller.add(StartSave{});
  controller.close();
  controller.close();
  EXPECT_EQ(controller.closes, 1);
  Q_EMIT reply.finished(9);
  // Lets a resume that is still queued run now, so that a late state would show in the counts
  // below.
  QCoreApplication::processEvents();
  controller.add(SetValue{5});
  // The one state is the mark that `StartSave` set before the close.
  EXPECT_EQ(seen.states.size(), 1u);
  EXPECT_TRUE(seen.notices.empty());
  EXPECT_EQ(controller.state().value, 0);
}

TEST(StateController, AReplyAfterTheControllerIsGoneFindsItGone) {
  PendingReply reply;
  std::vector<bool> resumedOpen;
  auto controller = std::make_unique<FormController>(reply);
  controller->resumedOpen = &resumedOpen;
  controller->add(StartSave{});
  // Listening starts after `StartSave`, so its state is not recorded, and anything seen here could
  // only come from the late reply.
  Recorder seen(*controller);
  controller.reset();
  // The task resumes after its controller was freed and must stop before touching it (under
  // the sanitiser a touch would show as well).
  Q_EMIT reply.finished(9);
  ASSERT_TRUE(veyrun::test::waitUntil([&] { return !resumedOpen.empty(); }));
  EXPECT_EQ(resumedOpen, std::vector<bool>{false});
  EXPECT_TRUE(seen.states.empty());
  EXPECT_TRUE(seen.notices.empty());
}

// Exposes the guard of another part's callback.
class GuardingController final : public StateController<FormState, FormEvent> {
 public:
  GuardingController() : StateController(FormState{}) {}
  // `bound` lets the lambda run only while the controller is open; the bare lambda would keep a
  // dangling `this` once the controller is freed.
  std::function<void(int)> callback() {
    return bound([this](int v) { emitState(state().copyWith(v)); });
  }
  [[nodiscard]] veyrun::OwnerLife lifeNow() const { return life(); }

 protected:
  void onEvent(const FormEvent&) override {}
};

TEST(StateController, AGuardedCallbackDoesNothingAfterCloseOrDestruction) {
  auto controller = std::make_unique<GuardingController>();
  auto callback = controller->callback();
  callback(2);
  EXPECT_EQ(controller->state().value, 2);
  controller->close();
  callback(7);
  EXPECT_EQ(controller->state().value, 2);
  // No close before destruction: the controller's own end is what the guard must see.
  auto late = std::make_unique<GuardingController>();
  auto lateCallback = late->callback();
  const veyrun::OwnerLife lateLife = late->lifeNow();
  EXPECT_TRUE(lateLife.alive());
  late.reset();
  EXPECT_FALSE(lateLife.alive());
  // The guard must swallow this call, as the lambda behind it would write to a freed controller.
  lateCallback(3);
}

struct RemoveCase {
  int flags;
  int mask;
  int expected;
};

// Removing 2 from 6 leaves 4, but removing 6 from 4 changes nothing because bit 2 is not set; a
// plain `flags & ~mask` would give 0 there.
TEST(OperateState, RemoveClearsOnlyAFullySetMask) {
  for (const auto& c : {RemoveCase{6, 2, 4}, RemoveCase{6, 6, 0}, RemoveCase{4, 6, 4},
                        RemoveCase{2, 2, 0}, RemoveCase{0, 2, 0}, RemoveCase{4, 4, 0}}) {
    EXPECT_EQ(OperateState(c.flags).remove(c.mask).flags(), c.expected)
        << c.flags << " remove " << c.mask;
  }
  EXPECT_EQ(OperateState().add().flags(), 2);
  EXPECT_EQ(OperateState(2).add(4).flags(), 6);
  EXPECT_EQ(OperateState(2).remove().flags(), 0);
}

TEST(OperateState, EveryChangeIsANewObjectAndOnlyCopiesAreEqual) {
  const OperateState a(2);
  const OperateState b(2);
  const OperateState copy = a;
  EXPECT_FALSE(a == b);
  EXPECT_TRUE(a == copy);
  // A remove that clears nothing still returns a new object, so it counts as a change.
  EXPECT_FALSE(a.remove(4) == a);
  EXPECT_FALSE((FormState{1, a} == FormState{1, b}));
  EXPECT_TRUE((FormState{1, a} == FormState{1, copy}));
}

}  // namespace
}  // namespace kavo::test

#include "StateControllerTest.moc"
