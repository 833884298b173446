/*
 * Checks the local facts kept about a device of either generation and the map made from them. Both
 * record types are used through one base class, so calling code needs no knowledge of which it
 * holds. The map carries only the optional facts that are known.
 */
#include "slam/models/DeviceLocalInfo.h"

#include <memory>
#include <vector>

#include <QJsonArray>

#include <gtest/gtest.h>

#include "slam/models/DeviceLocalInfoSorvik.h"

namespace veyrun {
namespace {

// The id, serial and device type are set here and the maps are still empty, so these three are
// read through their accessors and never through the map.
TEST(DeviceLocalInfoTest, withNothingKnownTheMapIsEmpty) {
  const DeviceLocalInfo pellar({.id = "1", .sn = "P1", .deviceType = "PELLAR"});
  const DeviceLocalInfoSorvik sorvik({.id = "2", .sn = "S1"});
  EXPECT_TRUE(pellar.toMap().isEmpty());
  EXPECT_TRUE(sorvik.toMap().isEmpty());
}

TEST(DeviceLocalInfoTest, theUploaderSeesEitherGenerationAlike) {
  std::vector<std::unique_ptr<DeviceLocalInfoBase>> records;
  records.push_back(std::make_unique<DeviceLocalInfo>(
      DeviceLocalInfoFields{.id = "1",
                            .sn = "P1",
                            .deviceType = "PELLAR",
                            .pellarCurrentX8 = QStringList{"l1", "l2"},
                            .pellarCurrent1126 = "r",
                            .pellarFirmwareVersion = 1446,
                            .workTime = 12.5,
                            .latitude = 22.5}));
  records.push_back(std::make_unique<DeviceLocalInfoSorvik>(
      DeviceLocalInfoSorvikFields{.id = "2",
                                  .sn = "S1",
                                  .sorvikCurrentRk = QStringList{"ff"},
                                  .workTurn = 7,
                                  .longitude = 113}));

  EXPECT_EQ(records[0]->deviceType(), "PELLAR");
  EXPECT_EQ(records[0]->sn(), "P1");
  // Longitude was not set for this record, so its key is left out and not written as null.
  EXPECT_EQ(records[0]->toMap(), (QJsonObject{{"pellar_current_x8", QJsonArray{"l1", "l2"}},
                                              {"pellar_current_1126", "r"},
                                              {"pellar_firmware_version", 1446},
                                              {"work_time", 12.5},
                                              {"latitude", 22.5}}));
  // No device type was passed in for this record; the class supplies it.
  EXPECT_EQ(records[1]->deviceType(), "SORVIK");
  EXPECT_EQ(records[1]->id(), "2");
  EXPECT_EQ(
      records[1]->toMap(),
      (QJsonObject{{"sorvik_current_rk", QJsonArray{"ff"}}, {"work_turn", 7}, {"longitude", 113}}));
}

}  // namespace
}  // namespace veyrun
