/*
 * Checks the conversion of a value with a unit into whole bytes and into text, one table row per
 * case, and the factor behind each unit. Bytes are cut off to a whole number while the text is
 * rounded to one decimal.
 */
#include "utils/DataSize.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace veyrun {
namespace {

struct DataSizeCase {
  const char* name;
  DataSize size;
  qint64 bytes;
  const char* sizeStr;
  const char* text;
};

class DataSizeTest : public ::testing::TestWithParam<DataSizeCase> {};

TEST_P(DataSizeTest, convertsToBytesAndText) {
  const auto& row = GetParam();
  EXPECT_EQ(row.size.sizeInByte(), row.bytes);
  EXPECT_EQ(row.size.sizeStr(), QLatin1String(row.sizeStr));
  EXPECT_EQ(row.size.toString(), QLatin1String(row.text));
}

constexpr qint64 maxBytes = std::numeric_limits<qint64>::max();

// 1.26 MiB is 1321205.76 bytes, giving 1321205 but "1.3". 8 EiB is 2^63, one more than qint64
// holds, so it clamps to the maximum. The row names become test names, so they must be unique and
// alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Rows, DataSizeTest,
    ::testing::Values(
        DataSizeCase{"zero", DataSize::zero, 0, "0.0", "0.0B"},
        DataSizeCase{"bytes", {512, DataSizeUnit::Byte}, 512, "512.0", "512.0B"},
        DataSizeCase{"kib", {1.5, DataSizeUnit::KiB}, 1536, "1.5", "1.5KB"},
        DataSizeCase{"fractionCutOff", {1.26, DataSizeUnit::MiB}, 1321205, "1.3", "1.3MB"},
        DataSizeCase{"gib", {3, DataSizeUnit::GiB}, 3221225472, "3.0", "3.0GB"},
        DataSizeCase{"tib", {1, DataSizeUnit::TiB}, qint64{1} << 40, "1.0", "1.0TB"},
        DataSizeCase{"pib", {2, DataSizeUnit::PiB}, qint64{1} << 51, "2.0", "2.0PB"},
        DataSizeCase{"eib", {1, DataSizeUnit::EiB}, qint64{1} << 60, "1.0", "1.0EB"},
        DataSizeCase{"beyondInt64Clamped", {8, DataSizeUnit::EiB}, maxBytes, "8.0", "8.0EB"}),
    [](const auto& info) { return std::string(info.param.name); });

// Powers of 1024 are exact in a double, so plain equality works.
TEST(DataSizeFactorTest, factorIsPowerOf1024ByPosition) {
  for (int n = 0; n <= static_cast<int>(DataSizeUnit::EiB); ++n) {
    EXPECT_EQ(DataSize::factorOf(static_cast<DataSizeUnit>(n)), std::pow(1024.0, n))
        << "position " << n;
  }
}

}  // namespace
}  // namespace veyrun
