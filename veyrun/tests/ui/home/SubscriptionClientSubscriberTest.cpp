#include "ui/home/SubscriptionClientSubscriber.h"

#include <gtest/gtest.h>

#include "slam/helper/SubscriptionClient.h"
#include "support/TestTimeout.h"

namespace veyrun {
namespace {

struct RefusedRow {
  const char* name;
  QString sn;
};

class SubscriptionClientSubscriberTest : public ::testing::TestWithParam<RefusedRow> {
 protected:
  ~SubscriptionClientSubscriberTest() override { SubscriptionClient::shutdown(); }
};

// Without a client (init not run) or with a topic character, the subscriber's refusal
// reaches the console as a failure, never as success.
TEST_P(SubscriptionClientSubscriberTest, PassesTheRefusalOn) {
  SubscriptionClientSubscriber subscriber;
  const Result<void, PreviewSubscribeError> subscribed =
      test::await(subscriber.subscribe(GetParam().sn, "quillon"));
  ASSERT_FALSE(subscribed);
  EXPECT_EQ(subscribed.error().code, PreviewSubscribeError::failed);
  EXPECT_FALSE(subscribed.error().detail.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Rows, SubscriptionClientSubscriberTest,
                         ::testing::Values(RefusedRow{"noClient", "QUILLON1"},
                                           RefusedRow{"topicCharacter", "QUILLON/1"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace veyrun
