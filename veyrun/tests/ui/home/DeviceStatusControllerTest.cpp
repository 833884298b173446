/*
 * Feeds JSON notifications to a DeviceStatusController and checks when it takes, keeps and clears
 * the device and mapping statuses. Messages go either through the broadcast, where a test waits
 * for them to arrive, or straight into handleMessage, whose effect is checked right after the
 * call. Time moves by calls to advance, which drives the wall clock and the manual timers
 * together, so long silences cost no real waiting. The fixture's constructor has already run
 * onInit and onReady, so each test starts with a listening controller that has no status yet.
 */
#include "ui/home/DeviceStatusController.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include "support/ManualTimerSource.h"
#include "support/TestTimeout.h"
#include "ui/home/TestWallClock.h"

namespace veyrun {
namespace {

using namespace std::chrono_literals;

// For "OnHeartbeat" and no parameters the text is an object with "method" set to that name and
// "params" set to {}.
QString notification(const QString& method, const QJsonObject& params) {
  return QString::fromUtf8(
      QJsonDocument(QJsonObject{{"method", method}, {"params", params}}).toJson());
}

QString deviceStatus(qint64 lidarCode = 0) {
  return notification("OnDeviceStatus", {{"code_command", 0},
                                         {"code_mcu", 0},
                                         {"code_fpga", 0},
                                         {"code_i2000", 0},
                                         {"code_imu", 0},
                                         {"code_raster", 0},
                                         {"code_time_sync", 0},
                                         {"code_lidar", lidarCode},
                                         {"code_camera", 0}});
}

QString mappingStatus(qint64 state = 2) {
  return notification(
      "OnMappingStatus",
      {{"id", 1}, {"mission_id", 7}, {"state", state}, {"timestamp", 12.5}, {"progress", 0.5}});
}

class DeviceStatusControllerTest : public ::testing::Test {
 protected:
  // The controller is declared last, so the stream, timers and clock it receives exist before it
  // and outlive it.
  DeviceStatusControllerTest() : controller(messages, timers, clock) {
    controller.onInit();
    controller.onReady();
  }

  void advance(std::chrono::milliseconds by) { clock.advance(timers, by); }
  bool hasBoth() const { return controller.hasDeviceStatus() && controller.hasMappingStatus(); }

  Broadcast<QString> messages;
  test::ManualTimerSource timers;
  test::TestWallClock clock;
  DeviceStatusController controller;
};

TEST_F(DeviceStatusControllerTest, TakesBothStatusesFromTheStream) {
  messages.add(deviceStatus());
  // State 3 differs from the helper's default of 2, so the check proves the value came from this
  // message.
  messages.add(mappingStatus(3));
  ASSERT_TRUE(test::waitUntil([&] { return hasBoth(); }));
  EXPECT_EQ(controller.mappingStatus()->state, 3);
  EXPECT_EQ(controller.mappingStatus()->missionId, 7);
}

TEST_F(DeviceStatusControllerTest, AStatusEveryFiveSecondsKeepsThem) {
  controller.handleMessage(deviceStatus());
  controller.handleMessage(mappingStatus());
  // 25 s pass in all, but no gap is longer than 5 s. The heartbeat carries no status and still
  // counts as a sign of life for both.
  for (int i = 0; i < 4; ++i) {
    advance(5s);
    controller.handleMessage(notification("OnHeartbeat", {}));
  }
  advance(5s);
  EXPECT_TRUE(hasBoth());
}

TEST_F(DeviceStatusControllerTest, ElevenSilentSecondsClearBoth) {
  controller.handleMessage(deviceStatus());
  controller.handleMessage(mappingStatus());
  // Attached after the messages, so it counts just the signal from expiry.
  QSignalSpy changed(&controller, &DeviceStatusController::statusChanged);
  // Ten whole seconds are not more than ten: the statuses stay.
  advance(10900ms);
  EXPECT_TRUE(hasBoth());
  // Now 12 s have passed since the last message, which is over the limit. Both statuses go in one
  // step with a single signal.
  advance(1100ms);
  EXPECT_FALSE(controller.hasDeviceStatus());
  EXPECT_FALSE(controller.hasMappingStatus());
  EXPECT_EQ(changed.count(), 1);
}

TEST_F(DeviceStatusControllerTest, WithoutAnyMessageBothStayNone) {
  QSignalSpy changed(&controller, &DeviceStatusController::statusChanged);
  advance(30s);
  EXPECT_FALSE(controller.hasDeviceStatus());
  EXPECT_FALSE(controller.hasMappingStatus());
  // Expiry with nothing to clear must stay quiet.
  EXPECT_EQ(changed.count(), 0);
}

struct BadTextRow {
  const char* name;
  QString text;
};

class DeviceStatusBadTextTest : public DeviceStatusControllerTest,
                                public ::testing::WithParamInterface<BadTextRow> {};

TEST_P(DeviceStatusBadTextTest, IsDroppedAndThePreviousStatusesStay) {
  controller.handleMessage(deviceStatus(5));
  controller.handleMessage(mappingStatus(4));
  // The bad text comes 6 s after the good ones. With the 5 s that follow, the silence is 11 s and
  // the status expires; had the bad text counted, it would be just 5 s.
  advance(6s);
  controller.handleMessage(GetParam().text);
  ASSERT_TRUE(hasBoth());
  EXPECT_EQ(controller.mappingStatus()->state, 4);
  // A dropped text does not count as a status message: expiry runs from the last good one.
  advance(5s);
  EXPECT_FALSE(controller.hasMappingStatus());
}

INSTANTIATE_TEST_SUITE_P(Rows, DeviceStatusBadTextTest,
                         ::testing::Values(BadTextRow{"notJson", "not json {"},
                                           BadTextRow{"jsonArray", "[1, 2]"},
                                           BadTextRow{"noMethod", R"({"params": {}})"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DeviceStatusControllerTest, AStatusWithoutItsFieldsKeepsTheOldOne) {
  controller.handleMessage(mappingStatus(4));
  // The method is known but the other fields are missing, so the whole message is refused rather
  // than merged into the old status.
  controller.handleMessage(notification("OnMappingStatus", {{"id", 1}}));
  ASSERT_TRUE(controller.hasMappingStatus());
  EXPECT_EQ(controller.mappingStatus()->state, 4);
}

TEST_F(DeviceStatusControllerTest, OnCloseStopsListeningAndTicking) {
  controller.handleMessage(mappingStatus());
  controller.onClose();
  messages.add(deviceStatus());
  // Gives a queued message the chance to arrive, so that its absence below means something.
  QCoreApplication::processEvents();
  advance(20s);
  EXPECT_FALSE(controller.hasDeviceStatus());
  // 20 s of silence would have cleared this status if the controller were still ticking.
  EXPECT_TRUE(controller.hasMappingStatus());
  EXPECT_EQ(timers.pendingCount(), 0u);
}

}  // namespace
}  // namespace veyrun
