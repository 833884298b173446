/*
 * Checks how motor board and motor status records are decoded from JSON. The value test fixes
 * scaling, rounding and text form, while the key test starts from the same complete record and
 * damages one key at a time, so a failure to decode comes from that key alone.
 */
#include "slam/models/MotorBoard.h"

#include <gtest/gtest.h>

#include "JsonFixture.h"
#include "slam/models/SlamMotorStatus.h"

namespace veyrun {
namespace {

using test::jsonObject;

QJsonObject board() {
  return jsonObject(R"({
    "total_voltage": 12000, "battery_voltage": 12, "lidar_voltage": 11995,
    "mc_ph_current_1": 0.125, "mc_ph_current_2": 1.004, "mc_ph_current_3": -0.5,
    "rotate_speed": 30, "motor_state": 1, "raster_num": 2, "temp_rk": 41, "temp_fpga": 45.5,
    "pps_count": 99})");
}

// Total and lidar voltage are divided by 1000 but battery voltage is taken as sent, so 12000 and
// 12 both read 12.0. Rounding comes after the division: 11995 gives 11.995 and then 12.0, and a
// current of 0.125 becomes 0.13.
TEST(MotorBoardTest, voltagesInThousandthsOthersInUnits) {
  const auto decoded = MotorBoard::fromMap(board());
  ASSERT_TRUE(decoded) << decoded.error().detail.toStdString();
  EXPECT_EQ(decoded->totalVoltage, 12.0);
  EXPECT_EQ(decoded->batVoltage, 12.0);
  EXPECT_EQ(decoded->lidarVoltage, 12.0);
  EXPECT_EQ(decoded->mcPhCurrent0, 0.13);
  EXPECT_EQ(decoded->mcPhCurrent1, 1.0);
  EXPECT_EQ(decoded->mcPhCurrent2, -0.5);
  EXPECT_EQ(decoded->tempFpga, 45.5);
  EXPECT_EQ(decoded->ppsCount, 99);
  EXPECT_EQ(decoded->toString(),
            "MotorBoard{totalVoltage: 12.0, batVoltage: 12.0, lidarVoltage: 12.0, "
            "mcPhCurrent0: 0.13, mcPhCurrent1: 1.0, mcPhCurrent2: -0.5, rotateSpeed: 30, "
            "motorState: 1, rasterNum: 2, tempRk: 41, tempFpga: 45.5, ppsCount: 99}");
}

class MotorBoardKeyTest : public testing::TestWithParam<const char*> {};

TEST_P(MotorBoardKeyTest, everyKeyIsARequiredNumber) {
  QJsonObject object = board();
  object.remove(GetParam());
  EXPECT_FALSE(MotorBoard::fromMap(object)) << GetParam();
  // Puts the removed key back as text, so a numeric string must be refused just like an absent
  // key.
  object.insert(GetParam(), "1");
  EXPECT_FALSE(MotorBoard::fromMap(object)) << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Keys, MotorBoardKeyTest,
                         testing::Values("total_voltage", "battery_voltage", "lidar_voltage",
                                         "mc_ph_current_1", "mc_ph_current_2", "mc_ph_current_3",
                                         "rotate_speed", "motor_state", "raster_num", "temp_rk",
                                         "temp_fpga", "pps_count"));

TEST(SlamMotorStatusTest, speedIsMadeRealAndStateIsOptional) {
  const auto whole = SlamMotorStatus::map(jsonObject(R"({"rotateSpeed": 1})"));
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->rotateSpeed, 1.0);
  EXPECT_FALSE(whole->state);
  EXPECT_EQ(whole->toString(), "SlamMotorStatus{rotateSpeed: 1.0, state: null}");
  const auto both = SlamMotorStatus::map(jsonObject(R"({"rotateSpeed": 0.75, "state": 2})"));
  ASSERT_TRUE(both);
  EXPECT_EQ(both->state, 2);
  EXPECT_FALSE(SlamMotorStatus::map(jsonObject(R"({"state": 2})")));
  // Optional does not mean lenient: a state that is present must be whole, so 2.5 fails the
  // record.
  EXPECT_FALSE(SlamMotorStatus::map(jsonObject(R"({"rotateSpeed": 1, "state": 2.5})")));
}

}  // namespace
}  // namespace veyrun
