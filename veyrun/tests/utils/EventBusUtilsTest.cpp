/*
 * Checks the process-wide event bus in a single test. An event posted before the first
 * getInstance() is dropped, while one posted after it reaches the registered receiver on a later
 * turn of the event loop. The order of the calls is therefore the thing under test.
 */
#include "utils/EventBusUtils.h"

#include <QStringList>

#include <gtest/gtest.h>

#include "support/TestTimeout.h"
#include "utils/Events.h"

namespace veyrun {
namespace {

class CountingReceiver : public Receiver {
 public:
  void handleEvent(const BaseEvent& event) override {
    if (const auto* net = dynamic_cast<const NetStateChangeEvent*>(&event))
      states.push_back(net->state);
  }
  std::vector<NetState> states;
};

// The singleton lives for the whole process, so its whole story is one test.
TEST(EventBusUtilsTest, dropsEventsBeforeFirstInstanceThenDeliversToRegisteredReceivers) {
  // Registered receivers must live for the rest of the run.
  static CountingReceiver receiver;
  const std::size_t before = EventBusUtils::receivers().size();
  // Null is ignored, so the list keeps its length.
  EventBusUtils::registerReceiver(nullptr);
  EXPECT_EQ(EventBusUtils::receivers().size(), before);
  EventBusUtils::registerReceiver(&receiver);

  EventBusUtils::postEvent(std::make_shared<NetStateChangeEvent>(NetState::Mobile));
  QCoreApplication::processEvents();

  EventBusUtils& bus = EventBusUtils::getInstance();
  EXPECT_EQ(&EventBusUtils::getInstance(), &bus);
  EventBusUtils::postEvent(std::make_shared<NetStateChangeEvent>(NetState::Wifi));
  EXPECT_TRUE(receiver.states.empty());
  ASSERT_TRUE(test::waitUntil([&] { return !receiver.states.empty(); }));
  // One more turn gives a wrongly kept Mobile event its chance to arrive, so the comparison below
  // shows that Wifi came alone.
  QCoreApplication::processEvents();
  EXPECT_EQ(receiver.states, std::vector<NetState>{NetState::Wifi});
  EXPECT_EQ(EventBusUtils::receivers().back(), &receiver);
}

}  // namespace
}  // namespace veyrun
