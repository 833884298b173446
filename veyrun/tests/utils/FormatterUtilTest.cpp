/*
 * Table-driven checks of two ways to scale a byte count by powers of 1024. formatBytes gives text
 * with a chosen number of decimals and units up to YB, while getSize gives a value with its unit,
 * up to EiB. Both treat anything below one byte as zero and stay at their largest unit beyond its
 * range.
 */
#include "utils/FormatterUtil.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace veyrun {
namespace {

struct FormatCase {
  const char* name;
  double bytes;
  int decimals;
  const char* expected;
};

class FormatBytesTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatBytesTest, formatsInPowersOf1024) {
  const auto& row = GetParam();
  EXPECT_EQ(FormatterUtil::formatBytes(row.bytes, row.decimals), QLatin1String(row.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, FormatBytesTest,
    ::testing::Values(FormatCase{"zero", 0, 2, "0 B"}, FormatCase{"belowOne", 0.5, 2, "0 B"},
                      FormatCase{"negative", -5, 2, "0 B"},
                      FormatCase{"notANumber", std::numeric_limits<double>::quiet_NaN(), 2, "0 B"},
                      FormatCase{"one", 1, 2, "1.00 B"},
                      FormatCase{"justBelowKilo", 1023, 2, "1023.00 B"},
                      FormatCase{"kilo", 1024, 2, "1.00 KB"},
                      FormatCase{"kiloAndHalf", 1536, 2, "1.50 KB"},
                      FormatCase{"megaOneDecimal", 1048576, 1, "1.0 MB"},
                      FormatCase{"roundsUpInLowerUnit", 1048575, 2, "1024.00 KB"},
                      FormatCase{"storageInMiB", 10240.0 * 1048576, 2, "10.00 GB"},
                      FormatCase{"noDecimals", 1536, 0, "2 KB"},
                      FormatCase{"negativeDecimalsAsNone", 1536, -3, "2 KB"},
                      FormatCase{"beyondYottaStaysYotta", std::pow(1024.0, 9), 2, "1024.00 YB"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FormatBytesPowersTest, exactPowersTakeTheirOwnUnit) {
  // The ratio of logarithms is inexact; an exact power must still take its own unit.
  const char* units[] = {"B", "KB", "MB", "GB", "TB", "PB", "EB", "ZB", "YB"};
  // For n = 5 the text must be "1.0 PB"; a logarithm ratio landing just under 5 and cut to 4 would
  // give "1024.0 TB" instead.
  for (int n = 0; n < 9; ++n) {
    EXPECT_EQ(FormatterUtil::formatBytes(std::pow(1024.0, n), 1),
              QStringLiteral("1.0 ") + QLatin1String(units[n]))
        << "1024^" << n;
  }
}

struct SizeCase {
  const char* name;
  double bytes;
  DataSize expected;
};

class GetSizeTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(GetSizeTest, picksLargestUnitNotAboveTheValue) {
  const DataSize size = FormatterUtil::getSize(GetParam().bytes);
  EXPECT_EQ(size.unit, GetParam().expected.unit);
  EXPECT_DOUBLE_EQ(size.value, GetParam().expected.value);
}

// Values under 1, negatives included, give DataSize::zero. 10240 * 1048576 is 10 * 1024^3, hence
// 10 GiB, and 1024^7 stays at 1024 EiB.
INSTANTIATE_TEST_SUITE_P(
    Rows, GetSizeTest,
    ::testing::Values(
        SizeCase{"zero", 0, DataSize::zero}, SizeCase{"belowOne", 0.99, DataSize::zero},
        SizeCase{"negative", -1024, DataSize::zero}, SizeCase{"one", 1, {1, DataSizeUnit::Byte}},
        SizeCase{"justBelowKilo", 1023, {1023, DataSizeUnit::Byte}},
        SizeCase{"kiloAndHalf", 1536, {1.5, DataSizeUnit::KiB}},
        SizeCase{"mega", 1048576, {1, DataSizeUnit::MiB}},
        SizeCase{"storageInMiB", 10240.0 * 1048576, {10, DataSizeUnit::GiB}},
        SizeCase{"tera", std::pow(1024.0, 4), {1, DataSizeUnit::TiB}},
        SizeCase{"exa", std::pow(1024.0, 6), {1, DataSizeUnit::EiB}},
        SizeCase{"beyondExaStaysExa", std::pow(1024.0, 7), {1024, DataSizeUnit::EiB}}),
    [](const auto& info) { return std::string(info.param.name); });

// This text has one decimal and no space, unlike the "0 B" of formatBytes.
TEST(GetSizeTextTest, zeroReadsAsZeroBytes) {
  EXPECT_EQ(FormatterUtil::getSize(0).toString(), QStringLiteral("0.0B"));
}

}  // namespace
}  // namespace veyrun
