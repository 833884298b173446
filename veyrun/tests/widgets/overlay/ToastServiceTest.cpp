/*
 * Drives the toast and the busy overlay of a ToastService on a clock the tests move by hand, so no
 * test waits in real time. The service shows one toast at a time, and each new toast replaces the
 * text, placement, colour and remaining time of the last. The busy overlay instead counts its
 * holds: it stays up while at least one BusyHold is live and goes with the last. A hold ends by
 * release, by destruction, by being assigned over, or with the owner it was taken for.
 */
#include "widgets/overlay/ToastService.h"

#include <cmath>
#include <limits>
#include <memory>
#include <optional>

#include <QSignalSpy>

#include <gtest/gtest.h>

#include "support/ManualTimerSource.h"

namespace veyrun {
namespace {

using namespace std::chrono_literals;

class ToastServiceTest : public ::testing::Test {
 protected:
  // Must stay declared before the service, which is built on it and has to be destroyed first.
  test::ManualTimerSource timers;
  ToastService service{timers};
};

TEST_F(ToastServiceTest, toastHidesAfterItsLength) {
  service.showToast("Succeed!");
  EXPECT_TRUE(service.toastVisible());
  EXPECT_EQ(service.toastText(), "Succeed!");
  EXPECT_FALSE(service.toastCentered());
  // Stops one millisecond short, so the next step pins the exact moment of hiding.
  timers.advance(ToastService::shortDuration - 1ms);
  EXPECT_TRUE(service.toastVisible());
  timers.advance(1ms);
  EXPECT_FALSE(service.toastVisible());
  EXPECT_EQ(timers.pendingCount(), 0u);
}

TEST_F(ToastServiceTest, aNewToastReplacesTheOldOneAndRestartsItsTime) {
  service.showToast("Succeed!");
  timers.advance(1500ms);
  service.showToast("Operation failed!", ToastLength::long_, ToastPlacement::center);
  EXPECT_EQ(timers.pendingCount(), 1u);
  // Now 3000 ms after the first toast but only 1500 ms after the second.
  timers.advance(1500ms);
  EXPECT_TRUE(service.toastVisible()) << "the first toast's timer must not hide the second";
  EXPECT_EQ(service.toastText(), "Operation failed!");
  EXPECT_TRUE(service.toastCentered());
  timers.advance(ToastService::longDuration);
  EXPECT_FALSE(service.toastVisible());
}

// Each placement is its own look; a later toast elsewhere does not keep the old placement.
TEST_F(ToastServiceTest, eachPlacementIsReportedAloneAndReplacedByTheNext) {
  struct Case {
    ToastPlacement placement;
    bool centered;
    bool onTop;
  };
  const Case cases[] = {{ToastPlacement::top, false, true},
                        {ToastPlacement::center, true, false},
                        {ToastPlacement::bottom, false, false},
                        {ToastPlacement::top, false, true}};
  // Nothing hides the toast between rounds, so each placement has to displace the one before it.
  // Bottom is the case where both flags are false.
  for (const Case& item : cases) {
    service.showToast("Wrong phone number", ToastLength::short_, item.placement);
    EXPECT_TRUE(service.toastVisible());
    EXPECT_EQ(service.toastCentered(), item.centered);
    EXPECT_EQ(service.toastOnTop(), item.onTop);
  }
  timers.advance(ToastService::shortDuration);
  EXPECT_FALSE(service.toastVisible());
  // The last toast was on top, so hiding must also reset the placement.
  EXPECT_FALSE(service.toastOnTop());
}

TEST_F(ToastServiceTest, busyOverlayShowsUpdatesAndHides) {
  QSignalSpy changes(&service, &ToastService::busyChanged);
  BusyHold hold = service.holdBusy();
  EXPECT_TRUE(service.busy());
  EXPECT_FALSE(service.hasProgress());
  hold.update("12.50%\nUpgrading", 0.125);
  EXPECT_EQ(service.busyText(), "12.50%\nUpgrading");
  EXPECT_DOUBLE_EQ(service.progress(), 0.125);
  hold.update("12.50%\nUpgrading", 0.125);
  // One change came from taking the hold and one from the first update; the repeated update adds
  // none.
  EXPECT_EQ(changes.count(), 2) << "an unchanged state notifies nobody";
  // Progress is kept within 0 to 1: 7.0 is cut to 1.0, and NaN, which no comparison would catch,
  // becomes 0.0.
  hold.update({}, 7.0);
  EXPECT_DOUBLE_EQ(service.progress(), 1.0);
  hold.update({}, std::numeric_limits<double>::quiet_NaN());
  EXPECT_DOUBLE_EQ(service.progress(), 0.0);
  hold.release();
  EXPECT_FALSE(service.busy());
  EXPECT_FALSE(service.hasProgress());
  EXPECT_FALSE(hold.held());
  hold.update("late", 0.5);
  EXPECT_FALSE(service.busy()) << "a released hold shows nothing again";
}

// A poll that ends its own wait must not close the overlay of an add still running.
TEST_F(ToastServiceTest, eachHoldEndsOnlyItself) {
  BusyHold add = service.holdBusy("adding");
  BusyHold poll = service.holdBusy();
  poll.release();
  EXPECT_TRUE(service.busy()) << "the add still holds the overlay";
  EXPECT_EQ(service.busyText(), "adding");
  // A second release does nothing; if it counted, it would end the add's hold.
  poll.release();
  EXPECT_TRUE(service.busy());
  {
    const BusyHold upgrade = service.holdBusy("upgrading", 0.5);
    // The older hold goes first, so the overlay must stay up and show the text of the one that
    // remains.
    add.release();
    EXPECT_TRUE(service.busy());
    EXPECT_EQ(service.busyText(), "upgrading");
  }
  EXPECT_FALSE(service.busy()) << "a hold ends when its value goes";
}

// A hold moved on is released once, by its last place; one taken for an owner also ends with it.
TEST_F(ToastServiceTest, aHoldEndsWithItsLastPlaceOrItsOwner) {
  std::optional<BusyHold> kept;
  {
    BusyHold taken = service.holdBusy("moving");
    kept.emplace(std::move(taken));
  }
  EXPECT_TRUE(service.busy()) << "the moved-from value holds nothing";
  BusyHold other = service.holdBusy();
  // Ends the untitled hold that `other` had and takes over the moving one, leaving `kept` with an
  // empty value whose reset changes nothing.
  other = std::move(*kept);
  EXPECT_EQ(service.busyText(), "moving") << "the assigned-to hold ended";
  kept.reset();
  EXPECT_TRUE(service.busy());
  other.release();
  EXPECT_FALSE(service.busy());

  auto owner = std::make_unique<QObject>();
  const BusyHold forOwner = service.holdBusy(*owner, "request");
  EXPECT_TRUE(forOwner.held());
  owner.reset();
  EXPECT_FALSE(service.busy()) << "the owner went while its request was out";
  EXPECT_FALSE(forOwner.held());
}

// A caller's background goes with its toast only; the next plain toast has the usual look.
TEST_F(ToastServiceTest, aToastsOwnBackgroundLastsOnlyForThatToast) {
  EXPECT_FALSE(service.hasToastColor());
  service.showToast("saved", ToastLength::short_, ToastPlacement::center,
                    QColor::fromRgba(0xF2FF4F4F));
  EXPECT_TRUE(service.hasToastColor());
  EXPECT_EQ(service.toastColor().rgba(), 0xF2FF4F4Fu);
  EXPECT_TRUE(service.toastCentered());
  service.showToast("plain");
  EXPECT_FALSE(service.hasToastColor());
  // This coloured toast runs out instead of being replaced, the other way its colour must be
  // cleared.
  service.showToast("again", ToastLength::short_, ToastPlacement::center,
                    QColor::fromRgba(0xF2FF9A4F));
  timers.advance(ToastService::shortDuration);
  EXPECT_FALSE(service.toastVisible());
  EXPECT_FALSE(service.hasToastColor());
}

}  // namespace
}  // namespace veyrun
