/*
 * Checks which keys of a status record must be present and which are only checked for type when
 * they are.
 */
#include "slam/models/BaseStatus.h"

#include <gtest/gtest.h>

namespace veyrun {
namespace {

// The text under "updateTime" does not stop the record from being read.
const QJsonObject full{{"batterVoltage", 12}, {"current", 1.5}, {"extVoltage", 11.9},
                       {"typeCVoltage", 5},   {"fpgaTemp", 40}, {"hardwareVersion", 2},
                       {"updateTime", "any"}};

TEST(BaseStatusTest, keepsPowerAndTemperatures) {
  const auto status = BaseStatus::map(full);
  ASSERT_TRUE(status);
  EXPECT_DOUBLE_EQ(status->batterVoltage, 12.0);
  EXPECT_EQ(status->fpgaTemp, 40.0);
  EXPECT_FALSE(status->batteryTemp1);
}

// The second group may be absent, as "batteryTemp2" and "softwareVersion" are in the full record,
// but text under any of them fails the whole record.
TEST(BaseStatusTest, requiredOrCheckedKeysFailTheRecord) {
  for (const char* key : {"batterVoltage", "current", "extVoltage", "typeCVoltage"}) {
    QJsonObject missing = full;
    missing.remove(key);
    EXPECT_FALSE(BaseStatus::map(missing)) << key;
  }
  for (const char* key : {"fpgaTemp", "batteryTemp2", "softwareVersion"}) {
    QJsonObject text = full;
    text.insert(key, "hot");
    EXPECT_EQ(BaseStatus::map(text).error().code, RecordError::wrongType) << key;
  }
}

}  // namespace
}  // namespace veyrun
