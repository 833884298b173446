// The status items' rules as tables: the used share of a storage and its bar colour, the
// battery, temperature and run-state colours, the battery pictures, the work time and the
// run-state names.
#include <chrono>
#include <optional>

#include <gtest/gtest.h>

#include "ui/slam/DurationFormatting.h"
#include "ui/slam/SlamStatusStyle.h"
#include "ui/slam/SlamWorkStatusExt.h"
#include "utils/FormatterUtil.h"

namespace veyrun {
namespace {

// Sizes are in bytes with steps of 1024, as the units in the size texts are.
constexpr qint64 mb = 1048576;
constexpr qint64 gb = mb * 1024;

struct UsedCase {
  const char* name;
  qint64 total;
  qint64 free;
  double expected;
};

// A total of zero or less, or more free than total, gives 0. Otherwise the share is 1 - free /
// total, but not below 0.05, so a nearly empty storage still shows a sliver of bar.
TEST(SlamStatusStyle, usedPercentFollowsTheTotalAndFreeBytes) {
  // Free equal to total belongs to the sliver rows; only free strictly above total falls back to
  // 0. With 32 of 64 GB free the share is plainly 0.5.
  const UsedCase cases[] = {
      {"no total", 0, 0, 0},
      {"no total but free space", 0, 5 * mb, 0},
      {"negative total", -1, 0, 0},
      {"free above total", 10 * mb, 11 * mb, 0},
      {"free equals total shows a sliver", 1000 * mb, 1000 * mb, 0.05},
      {"999 of 1000 MB free shows a sliver", 1000 * mb, 999 * mb, 0.05},
      {"half used", 64 * gb, 32 * gb, 0.5},
      {"1 MB free of 1000 GB", 1000 * gb, mb, 1.0 - 1.0 / (1000.0 * 1024)},
      {"nothing free", 8 * gb, 0, 1.0},
  };
  for (const auto& row : cases) {
    EXPECT_NEAR(SlamStatusStyle::usedPercent(row.total, row.free), row.expected, 1e-12) << row.name;
  }
}

// One row type serves shares, percents and degrees; the tests on whole numbers cast the value to
// int.
struct ColorCase {
  const char* name;
  double value;
  QColor expected;
};

// Qt compares the stored colour channels, so the expected white is made through setAlphaF with a
// float to be rounded as the style's own colour is.
QColor white(double alpha) {
  QColor color(Qt::white);
  color.setAlphaF(float(alpha));
  return color;
}

// Both limits belong to the stronger colour: 0.8 is already amber and 0.9 already red. The last
// two rows feed usedPercent into the colour, as the bar does: a raised share of 0.05 stays white,
// while 0.999999 turns red.
TEST(SlamStatusStyle, storageBarColourByUsedShare) {
  const ColorCase cases[] = {
      {"empty", 0, white(0.9)},
      {"just under 0.8", 0.7999, white(0.9)},
      {"0.8", 0.8, QColor(0xFF, 0xC5, 0x06)},
      {"just under 0.9", 0.8999, QColor(0xFF, 0xC5, 0x06)},
      {"0.9", 0.9, QColor(0xFF, 0x58, 0x3F)},
      {"full", 1.0, QColor(0xFF, 0x58, 0x3F)},
      {"1 MB of 1000 GB free", SlamStatusStyle::usedPercent(1000 * gb, mb),
       QColor(0xFF, 0x58, 0x3F)},
      {"999 of 1000 MB free", SlamStatusStyle::usedPercent(1000 * mb, 999 * mb), white(0.9)},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(SlamStatusStyle::percentColor(row.value), row.expected) << row.name;
  }
}

// Here the limits belong to the better colour: 80 is still white and 20 still amber.
TEST(SlamStatusStyle, batteryColourByPercent) {
  const ColorCase cases[] = {
      {"100", 100, white(0.9)},
      {"80", 80, white(0.9)},
      {"79", 79, QColor(0xFF, 0xC5, 0x06)},
      {"20", 20, QColor(0xFF, 0xC5, 0x06)},
      {"19", 19, QColor(0xFF, 0x58, 0x3F)},
      {"0", 0, QColor(0xFF, 0x58, 0x3F)},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(SlamStatusStyle::batteryColor(int(row.value)), row.expected) << row.name;
  }
}

// A limit itself still counts as the cooler range: 80 is warm and only 81 is hot, 60 is normal and
// 61 warm. Degrees below zero have no colour of their own.
TEST(SlamStatusStyle, temperatureColourByDegrees) {
  const ColorCase cases[] = {
      {"81 is hot", 81, QColor::fromRgba(SlamStatusStyle::redAccent)},
      {"80 is warm", 80, QColor::fromRgba(SlamStatusStyle::amber)},
      {"61 is warm", 61, QColor::fromRgba(SlamStatusStyle::amber)},
      {"60 is normal", 60, QColor(0x00, 0xA9, 0xFF)},
      {"-20 is normal", -20, QColor(0x00, 0xA9, 0xFF)},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(SlamStatusStyle::temperatureColor(int(row.value)), row.expected) << row.name;
  }
}

// EndWork reads as standby, and Initiating reads just like a missing state. Working is the only
// state with the blue colour, so a new state has to be placed in both the text and the colour
// rule.
TEST(SlamStatusStyle, runStateTextAndColour) {
  struct Case {
    std::optional<DeviceState> state;
    const char* text;
    QColor color;
  };
  const Case cases[] = {
      {DeviceState::Working, "Working", QColor(0x00, 0xA9, 0xFF)},
      {DeviceState::StandBy, "Standby", QColor(0xFF, 0x58, 0x3F)},
      {DeviceState::EndWork, "Standby", QColor(0xFF, 0x58, 0x3F)},
      {DeviceState::Initiating, "Disconnected", QColor(0xFF, 0x58, 0x3F)},
      {std::nullopt, "Disconnected", QColor(0xFF, 0x58, 0x3F)},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(SlamWorkStatusExt::text(row.state), row.text) << row.text;
    EXPECT_EQ(SlamStatusStyle::workStateColor(row.state), row.color) << row.text;
  }
}

// A missing fix and an unavailable one look the same: white icon, label at 54 percent. A float
// solution stays white like a single one; green is kept for the fixed solution.
TEST(SlamStatusStyle, rtkColoursByFixQuality) {
  struct Case {
    const char* name;
    std::optional<kavo::GpsState> quality;
    QColor icon;
    QColor label;
  };
  const QColor green = QColor::fromRgba(SlamStatusStyle::greenAccent);
  const Case cases[] = {
      {"no fix", std::nullopt, Qt::white, white(0.54)},
      {"unavailable", kavo::GpsState::unavailable, Qt::white, white(0.54)},
      {"single", kavo::GpsState::single, Qt::white, Qt::white},
      {"float", kavo::GpsState::floatSolution, Qt::white, Qt::white},
      {"fixed", kavo::GpsState::fixedSolution, green, green},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(SlamStatusStyle::rtkColor(row.quality), row.icon) << row.name;
    EXPECT_EQ(SlamStatusStyle::rtkNameColor(row.quality), row.label) << row.name;
  }
}

TEST(SlamStatusStyle, batteryPicturesAndSizeUnits) {
  EXPECT_EQ(SlamStatusStyle::getBattery(BatteryStage::high), "images/battery_high.png");
  EXPECT_EQ(SlamStatusStyle::getBattery(BatteryStage::mid), "images/battery_mid.png");
  EXPECT_EQ(SlamStatusStyle::getBattery(BatteryStage::low), "images/battery_low.png");
  struct Case {
    double bytes;
    const char* number;
    const char* unit;
  };
  // The unit moves up with each factor of 1024 and the number keeps one decimal: 1536 / 1024 = 1.5
  // KB. Zero stays in bytes, and the last row is 2 to the power of 60 bytes, shown as 1.0 EB.
  const Case cases[] = {
      {0, "0.0", "B"},
      {512, "512.0", "B"},
      {1536, "1.5", "KB"},
      {12.5 * double(gb), "12.5", "GB"},
      {3.0 * double(gb) * 1024, "3.0", "TB"},
      {2.0 * double(gb) * 1024 * 1024, "2.0", "PB"},
      {1.0 * double(gb) * 1024 * 1024 * 1024, "1.0", "EB"},
  };
  for (const auto& row : cases) {
    const DataSize size = FormatterUtil::getSize(row.bytes);
    EXPECT_EQ(size.sizeStr(), row.number) << row.bytes;
    EXPECT_EQ(SlamStatusStyle::unitText(size.unit), row.unit) << row.bytes;
  }
}

// Zero and negative times give dashes, not 00:00. The hour field appears from 3600 seconds on and
// is not wrapped into days, so 360000 seconds read 100:00:00. Below that, 123 seconds are 2 * 60 +
// 3, or 02:03.
TEST(DurationFormatting, workTimeTexts) {
  struct Case {
    long long seconds;
    const char* text;
  };
  const Case cases[] = {
      {-5, "--:--"},      {0, "--:--"},        {1, "00:01"},          {59, "00:59"},
      {60, "01:00"},      {123, "02:03"},      {3599, "59:59"},       {3600, "01:00:00"},
      {3723, "01:02:03"}, {36000, "10:00:00"}, {360000, "100:00:00"},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(DurationFormatting::toFormattedWorkTime(std::chrono::seconds(row.seconds)), row.text)
        << row.seconds;
  }
}

}  // namespace
}  // namespace veyrun
