/*
 * Checks that the event bus delivers posted events later, from the event loop, in posting order
 * and to each receiver in turn. The receivers append their name and a description of the event to
 * one shared journal, so a single list shows both the order of events and the order of receivers.
 * Tests post, let the loop run until the journal has the expected length, then compare it whole. A
 * per-receiver hook lets a test post, throw or add receivers in the middle of a delivery.
 */
#include "utils/EventBus.h"

#include <stdexcept>

#include <QStringList>

#include <gtest/gtest.h>

#include "support/TestTimeout.h"
#include "utils/Events.h"

namespace veyrun {
namespace {

QString describe(const BaseEvent& event) {
  if (const auto* net = dynamic_cast<const NetStateChangeEvent*>(&event)) {
    switch (net->state) {
      case NetState::Wifi:
        return QStringLiteral("net:wifi");
      case NetState::Mobile:
        return QStringLiteral("net:mobile");
      case NetState::None:
        return QStringLiteral("net:none");
    }
  }
  if (dynamic_cast<const LanguageChangeEvent*>(&event)) return QStringLiteral("language");
  if (dynamic_cast<const GetWorkPictureEvent*>(&event)) return QStringLiteral("picture");
  return QStringLiteral("other");
}

class RecordingReceiver : public Receiver {
 public:
  RecordingReceiver(QString name, QStringList& journal) : name(std::move(name)), journal(journal) {}
  void handleEvent(const BaseEvent& event) override {
    // The entry is written before the hook runs, so a receiver whose hook throws still shows up in
    // the journal.
    journal.append(name + QLatin1Char(':') + describe(event));
    if (onEvent) onEvent(event);
  }

  QString name;
  QStringList& journal;
  std::function<void(const BaseEvent&)> onEvent;
};

class EventBusTest : public ::testing::Test {
 protected:
  QStringList journal;
  RecordingReceiver first{"first", journal};
  RecordingReceiver second{"second", journal};
  std::vector<Receiver*> receivers{&first, &second};
  // The bus works on the fixture's own vector, so a receiver pushed there later is seen. Being
  // declared last, the bus is destroyed first, before the vector and the receivers it points to.
  EventBus bus{receivers};
};

TEST_F(EventBusTest, deliversLaterInPostingOrderEachEventToAllFirst) {
  bus.postEvent(std::make_shared<NetStateChangeEvent>(NetState::Wifi));
  bus.postEvent(std::make_shared<LanguageChangeEvent>());
  bus.postEvent(std::make_shared<GetWorkPictureEvent>());
  EXPECT_TRUE(journal.isEmpty()) << "delivered inside postEvent";
  ASSERT_TRUE(test::waitUntil([&] { return journal.size() >= 6; }));
  EXPECT_EQ(journal, (QStringList{"first:net:wifi", "second:net:wifi", "first:language",
                                  "second:language", "first:picture", "second:picture"}));
}

// The picture event is already queued when the handler posts, so the new net event goes behind it
// and not straight after the language event.
TEST_F(EventBusTest, eventPostedFromHandlerComesAfterCurrentReachedEveryone) {
  first.onEvent = [this](const BaseEvent& event) {
    if (dynamic_cast<const LanguageChangeEvent*>(&event)) {
      bus.postEvent(std::make_shared<NetStateChangeEvent>(NetState::None));
    }
  };
  bus.postEvent(std::make_shared<LanguageChangeEvent>());
  bus.postEvent(std::make_shared<GetWorkPictureEvent>());
  ASSERT_TRUE(test::waitUntil([&] { return journal.size() >= 6; }));
  EXPECT_EQ(journal, (QStringList{"first:language", "second:language", "first:picture",
                                  "second:picture", "first:net:none", "second:net:none"}));
}

TEST_F(EventBusTest, nullEventIsDropped) {
  bus.postEvent(nullptr);
  bus.postEvent(std::make_shared<LanguageChangeEvent>());
  ASSERT_TRUE(test::waitUntil([&] { return journal.size() >= 2; }));
  // One more pass over the event loop gives a wrongly queued extra event the chance to reach the
  // journal before the comparison.
  QCoreApplication::processEvents();
  EXPECT_EQ(journal, (QStringList{"first:language", "second:language"}));
}

TEST_F(EventBusTest, failingReceiverDoesNotKeepEventFromOthers) {
  first.onEvent = [](const BaseEvent&) { throw std::runtime_error("broken receiver"); };
  bus.postEvent(std::make_shared<LanguageChangeEvent>());
  ASSERT_TRUE(test::waitUntil([&] { return journal.size() >= 2; }));
  EXPECT_EQ(journal, (QStringList{"first:language", "second:language"}));
}

TEST_F(EventBusTest, receiverAddedDuringDeliveryGetsOnlyLaterEvents) {
  RecordingReceiver late{"late", journal};
  first.onEvent = [&](const BaseEvent&) {
    // The hook runs for both events; the size check adds the late receiver only once. Five entries
    // result: two for the language event, three for the picture event.
    if (receivers.size() == 2) receivers.push_back(&late);
  };
  bus.postEvent(std::make_shared<LanguageChangeEvent>());
  bus.postEvent(std::make_shared<GetWorkPictureEvent>());
  ASSERT_TRUE(test::waitUntil([&] { return journal.size() >= 5; }));
  EXPECT_EQ(journal, (QStringList{"first:language", "second:language", "first:picture",
                                  "second:picture", "late:picture"}));
}

// The inner scope destroys the bus before the event loop has run, so the event is still pending at
// that point. The receiver outlives the bus, and its empty journal shows that nothing was
// delivered afterwards.
TEST(EventBusLifetimeTest, pendingEventsDieWithTheBus) {
  QStringList journal;
  RecordingReceiver receiver{"only", journal};
  std::vector<Receiver*> receivers{&receiver};
  {
    EventBus bus(receivers);
    bus.postEvent(std::make_shared<LanguageChangeEvent>());
  }
  QCoreApplication::processEvents();
  EXPECT_TRUE(journal.isEmpty());
}

}  // namespace
}  // namespace veyrun
