/*
 * Checks that NotificationBus hands notifications to its listeners later, from the event loop, and
 * not inside add. Listeners and posted marks write to one log, so a test adds notifications, lets
 * the event loop run and compares the order of the entries. A QCoreApplication must exist, because
 * the marks are posted to it.
 */
#include "slam/src/protocol/NotificationBus.h"

#include <optional>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QMetaObject>

#include <gtest/gtest.h>

namespace veyrun {
namespace {

DeviceNotification battery(int level) {
  return {QStringLiteral("OnBattery"), QJsonObject{{"rsoc", level}}};
}

// Every delivery and posted call, in the order they ran, as "who:level".
class NotificationBusTest : public ::testing::Test {
 protected:
  // The listener lasts as long as the returned Subscription, so a caller has to hold on to it.
  Subscription record(const std::string& who) {
    return bus.listen([this, who](const DeviceNotification& notification) {
      log.push_back(who + ':' + std::to_string(notification.params.value("rsoc").toInt()));
    });
  }
  void postMark(const std::string& mark) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [this, mark] { log.push_back(mark); }, Qt::QueuedConnection);
  }
  // Several turns let calls posted while others run have their turn too, such as the second add in
  // the relay test.
  void runPostedCalls() {
    for (int turn = 0; turn < 5; ++turn) QCoreApplication::processEvents();
  }

  NotificationBus bus;
  std::vector<std::string> log;
};

TEST_F(NotificationBusTest, aBurstArrivesInOrderLaterToTheListenersOfEachNotificationsTime) {
  const Subscription first = record("first");
  bus.add(battery(1));
  const Subscription second = record("second");
  bus.add(battery(2));
  bus.add(battery(3));
  EXPECT_TRUE(log.empty()) << "delivered inside add";
  runPostedCalls();
  EXPECT_EQ(log,
            (std::vector<std::string>{"first:1", "first:2", "second:2", "first:3", "second:3"}));
}

TEST_F(NotificationBusTest, aListenerCancelledWhileTheBurstIsDeliveredGetsNoMoreOfIt) {
  std::optional<Subscription> second;
  // At level 1, first cancels second before its turn and self cancels itself while running, so
  // level 2 reaches first alone.
  const Subscription first = bus.listen([&](const DeviceNotification&) {
    log.push_back("first");
    second.reset();
  });
  second.emplace(record("second"));
  std::optional<Subscription> self;
  self.emplace(bus.listen([&](const DeviceNotification&) {
    log.push_back("self");
    self.reset();
  }));
  bus.add(battery(1));
  bus.add(battery(2));
  runPostedCalls();
  EXPECT_EQ(log, (std::vector<std::string>{"first", "self", "first"}));
}

TEST_F(NotificationBusTest, whatAListenerAddsArrivesAfterCallsPostedBeforeIt) {
  bool again = true;
  const Subscription relay = bus.listen([&](const DeviceNotification& notification) {
    log.push_back("relay:" + std::to_string(notification.params.value("rsoc").toInt()));
    // The flag turns false on the first delivery; otherwise relay's own notification would make it
    // add another without end.
    if (std::exchange(again, false)) bus.add(battery(9));
  });
  bus.add(battery(1));
  postMark("mark");
  runPostedCalls();
  EXPECT_EQ(log, (std::vector<std::string>{"relay:1", "mark", "relay:9"}));
}

TEST(NotificationBusLifetimeTest, aBusGoneBeforeItsTurnDeliversNothing) {
  int delivered = 0;
  {
    NotificationBus bus;
    // Declared after the bus, so destroyed before it; both are gone before the event loop turns.
    const Subscription listener = bus.listen([&](const DeviceNotification&) { ++delivered; });
    bus.add(battery(1));
  }
  for (int turn = 0; turn < 5; ++turn) QCoreApplication::processEvents();
  EXPECT_EQ(delivered, 0);
}

}  // namespace
}  // namespace veyrun
