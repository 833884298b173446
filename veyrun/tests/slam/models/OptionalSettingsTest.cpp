/*
 * Checks decoding, copying and text form of four integer settings, each test starting from one
 * shared all-zero object.
 */
#include "slam/models/OptionalSettings.h"

#include <gtest/gtest.h>

namespace veyrun {
namespace {

const QJsonObject zeros{
    {"usbMode", 0}, {"workWithoutSdCard", 0}, {"workWithoutCamera", 0}, {"logLocation", 0}};

// The two workWithout values print inverted, since the text says whether the check runs: 0 shows
// true and 1 shows false.
TEST(OptionalSettingsTest, textFormOfDefaults) {
  const auto settings = OptionalSettings::fromMap(zeros);
  ASSERT_TRUE(settings);
  EXPECT_EQ(settings->toString(),
            "{usb模式: usb u盘, 检测SD卡: true, 检测相机: true, 日志存储: sd卡}");
  const OptionalSettings other = settings->copyWith(1, 1, 1, 1);
  EXPECT_EQ(other.toString(),
            "{usb模式: usb-net, 检测SD卡: false, 检测相机: false, 日志存储: 内部存储}");
}

TEST(OptionalSettingsTest, copyWithKeepsWhatIsNotGiven) {
  // An empty argument keeps the current value, so only usbMode changes here.
  const OptionalSettings settings = OptionalSettings::fromMap(zeros)->copyWith(1, {}, {}, {});
  EXPECT_EQ(settings, (OptionalSettings{1, 0, 0, 0}));
}

TEST(OptionalSettingsTest, eachKeyIsARequiredWholeNumber) {
  for (const char* key : {"usbMode", "workWithoutSdCard", "workWithoutCamera", "logLocation"}) {
    // Working on copies keeps the shared object whole for the next key.
    QJsonObject missing = zeros;
    missing.remove(key);
    EXPECT_FALSE(OptionalSettings::fromMap(missing)) << key;
    QJsonObject fraction = zeros;
    fraction.insert(key, 0.5);
    EXPECT_EQ(OptionalSettings::fromMap(fraction).error().code, RecordError::wrongType) << key;
  }
}

}  // namespace
}  // namespace veyrun
