/*
 * Drives the Bluetooth helper with a scripted adapter in place of a real one and checks what it
 * logs and when it runs its callback. The fixture hands the fake to the helper and keeps a raw
 * pointer to it, so a test can push state changes after giving up ownership. Each pushed state
 * goes synchronously through the listeners that watch() added, so log lines and callback counts
 * can be checked right after the change, with no event loop turn.
 */
#include "utils/BluetoothHelper.h"

#include <vector>

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "support/TestTimeout.h"

namespace veyrun {
namespace {

class FakeAdapterSource : public BluetoothAdapterSource {
 public:
  explicit FakeAdapterSource(BluetoothAdapterState state) : state(state) {}

  BluetoothAdapterState currentState() const override { return state; }
  void addStateListener(Listener listener) override { listeners.push_back(std::move(listener)); }

  // Stores the new state before notifying, so a listener that asks for currentState() sees the
  // same value it was passed.
  void change(BluetoothAdapterState next) {
    state = next;
    for (const auto& listener : listeners) listener(next);
  }

  BluetoothAdapterState state;
  std::vector<Listener> listeners;
};

class BluetoothHelperTest : public ::testing::Test {
 protected:
  explicit BluetoothHelperTest(BluetoothAdapterState initial = BluetoothAdapterState::Off) {
    auto owned = std::make_unique<FakeAdapterSource>(initial);
    // The pointer is taken before the move, since owned is null afterwards; it is valid only as
    // long as helper keeps the source alive.
    source = owned.get();
    helper = std::make_unique<BluetoothHelper>(std::move(owned));
  }

  test::LogCapture log{"veyrun.utils.bluetooth"};
  FakeAdapterSource* source = nullptr;
  std::unique_ptr<BluetoothHelper> helper;
  int onCalls = 0;
};

TEST_F(BluetoothHelperTest, printsCurrentStateThenEveryChange) {
  helper->onOn = [this] { ++onCalls; };
  helper->watch();
  source->change(BluetoothAdapterState::TurningOn);
  source->change(BluetoothAdapterState::On);
  source->change(BluetoothAdapterState::TurningOff);
  source->change(BluetoothAdapterState::Off);
  // The first "off" comes from watch() itself reporting the initial state; the other four lines
  // are the pushed changes.
  EXPECT_EQ(log.lines(), (QStringList{"[BluetoothHelper] off", "[BluetoothHelper] turningOn",
                                      "[BluetoothHelper] on", "[BluetoothHelper] turningOff",
                                      "[BluetoothHelper] off"}));
  EXPECT_EQ(onCalls, 1);
}

TEST_F(BluetoothHelperTest, onOnRunsEveryTimeTheAdapterTurnsOn) {
  helper->onOn = [this] { ++onCalls; };
  helper->watch();
  source->change(BluetoothAdapterState::On);
  source->change(BluetoothAdapterState::Off);
  source->change(BluetoothAdapterState::On);
  EXPECT_EQ(onCalls, 2);
}

TEST_F(BluetoothHelperTest, everyWatchAddsAListener) {
  helper->onOn = [this] { ++onCalls; };
  helper->watch();
  helper->watch();
  source->change(BluetoothAdapterState::On);
  EXPECT_EQ(onCalls, 2);
  // Only "on" is counted, because each watch() call also prints the initial "off".
  EXPECT_EQ(log.lines().count(QStringLiteral("[BluetoothHelper] on")), 2);
}

TEST_F(BluetoothHelperTest, lastCallbackSetIsTheOneRun) {
  int first = 0;
  helper->onOn = [&first] { ++first; };
  helper->watch();
  helper->onOn = [this] { ++onCalls; };
  source->change(BluetoothAdapterState::On);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(onCalls, 1);
}

TEST_F(BluetoothHelperTest, withoutCallbackOnlyPrints) {
  helper->watch();
  source->change(BluetoothAdapterState::On);
  EXPECT_EQ(log.lines().last(), QStringLiteral("[BluetoothHelper] on"));
}

// Clearing onOn is the last thing the callback does, as it replaces the callable that is still
// running. The second On arrives without an Off between and finds nothing to call, so the count
// stays at 1.
TEST_F(BluetoothHelperTest, callbackMayReplaceItselfWhileRunning) {
  helper->onOn = [this] {
    ++onCalls;
    helper->onOn = nullptr;
  };
  helper->watch();
  source->change(BluetoothAdapterState::On);
  source->change(BluetoothAdapterState::On);
  EXPECT_EQ(onCalls, 1);
}

class BluetoothHelperOnAtStartTest : public BluetoothHelperTest {
 protected:
  BluetoothHelperOnAtStartTest() : BluetoothHelperTest(BluetoothAdapterState::On) {}
};

TEST_F(BluetoothHelperOnAtStartTest, adapterAlreadyOnRunsCallbackAtWatch) {
  helper->onOn = [this] { ++onCalls; };
  helper->watch();
  EXPECT_EQ(onCalls, 1);
  EXPECT_EQ(log.lines(), QStringList{"[BluetoothHelper] on"});
}

TEST_F(BluetoothHelperTest, permissionIsGrantedOnThisPlatform) {
  EXPECT_TRUE(test::await(helper->requestPermission()));
}

}  // namespace
}  // namespace veyrun
