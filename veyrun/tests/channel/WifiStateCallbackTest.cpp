/*
 * Runs Wi-Fi reports from a sender through a ChannelRegistry to a mocked receiver and back as
 * replies. The fixture registers the receiver before each test and takes it out afterwards.
 * Exceptions thrown by the receiver return to the sender as HostError values, and a report without
 * a receiver ends in the channel error.
 */
#include "channel/WifiStateCallback.h"

#include <stdexcept>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "channel/ChannelRegistry.h"
#include "channel/HostReply.h"
#include "channel/WifiStateSender.h"
#include "support/TestTimeout.h"

namespace veyrun {
namespace {

class MockWifiState : public WifiStateCallback {
 public:
  MOCK_METHOD(void, onAvailable, (), (override));
  MOCK_METHOD(void, onLost, (), (override));
  MOCK_METHOD(void, onUnavailable, (), (override));
};

class WifiStateCallbackTest : public ::testing::Test {
 protected:
  void SetUp() override { WifiStateCallback::setUp(registry, &receiver); }
  // The registry was set up with the receiver's address; passing null removes that registration.
  void TearDown() override { WifiStateCallback::setUp(registry, nullptr); }

  // Must come before the sender, which is constructed from it.
  ChannelRegistry registry;
  ::testing::StrictMock<MockWifiState> receiver;
  WifiStateSender sender{registry};
};

TEST_F(WifiStateCallbackTest, eachReportReachesItsOperation) {
  ::testing::InSequence order;
  EXPECT_CALL(receiver, onAvailable());
  EXPECT_CALL(receiver, onLost());
  EXPECT_CALL(receiver, onUnavailable());
  EXPECT_TRUE(test::await(sender.onAvailable()).has_value());
  EXPECT_TRUE(test::await(sender.onLost()).has_value());
  EXPECT_TRUE(test::await(sender.onUnavailable()).has_value());
}

TEST_F(WifiStateCallbackTest, aHostErrorIsRepliedAsItself) {
  EXPECT_CALL(receiver, onLost()).WillOnce([] { throw HostError("no-wifi", "adapter gone", 2); });
  const auto reported = test::await(sender.onLost());
  ASSERT_FALSE(reported.has_value());
  EXPECT_EQ(reported.error(), HostError("no-wifi", "adapter gone", 2));
}

TEST_F(WifiStateCallbackTest, anyOtherErrorIsCodeErrorWithItsText) {
  // A plain exception has no code of its own, so the reply uses error and keeps the text.
  EXPECT_CALL(receiver, onAvailable()).WillOnce([] { throw std::runtime_error("helper closed"); });
  const auto reported = test::await(sender.onAvailable());
  ASSERT_FALSE(reported.has_value());
  EXPECT_EQ(reported.error(), HostError("error", "helper closed"));
}

TEST_F(WifiStateCallbackTest, withoutImplementationNobodyAnswers) {
  // Undoes SetUp; TearDown then repeats the removal.
  WifiStateCallback::setUp(registry, nullptr);
  // Pointers to members let the loop run the same checks on the three operations.
  for (auto report :
       {&WifiStateSender::onAvailable, &WifiStateSender::onLost, &WifiStateSender::onUnavailable}) {
    const auto reported = test::await((sender.*report)());
    ASSERT_FALSE(reported.has_value());
    EXPECT_EQ(reported.error(), HostReply::channelError());
  }
}

}  // namespace
}  // namespace veyrun
