/*
 * Checks the tab-separated text form of control point data in both directions: numbers to text,
 * bytes to GcpData, and GcpData back to bytes. Table rows drive the number formatter and the
 * parser, while single tests pin field order, trimming, replaced separators and a full round trip.
 * The number texts are also read by a separate Python process, so the formatter is not judged by
 * this program's own reader alone. The tests share no state and keep the file contents in memory.
 */
#include "slam/src/gcp/GcpFile.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include "TimeFactor.h"
#include "slam/src/gcp/CoordinateSystemType.h"
#include "slam/src/gcp/GcpNumber.h"

namespace veyrun {
namespace {

struct NumberCase {
  const char* name;
  double value;
  const char* text;
};

// GoogleTest finds this overload through the argument's namespace and prints the row's name in a
// failure, instead of dumping the raw bytes of the struct.
void PrintTo(const NumberCase& row, std::ostream* out) {
  *out << row.name;
}

class GcpNumberTextTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(GcpNumberTextTest, writesTheShortestTextWithAPointOrAnExponent) {
  EXPECT_EQ(gcpNumberText(GetParam().value).toStdString(), GetParam().text);
}

// The rows fix where the notation changes: 1e-6 is still written as 0.000001 while 1e-7 gets an
// exponent, and 123456789012345680000.0 is still plain while 1e21 is not. Whole values gain ".0",
// negative zero keeps its sign, and exponents are not padded, so 1e-7 never becomes 1e-07.
INSTANTIATE_TEST_SUITE_P(
    Rows, GcpNumberTextTest,
    ::testing::Values(NumberCase{"whole", 12.0, "12.0"}, NumberCase{"thousandth", 0.001, "0.001"},
                      NumberCase{"bigExponent", 1e21, "1e+21"},
                      NumberCase{"smallExponent", 1e-7, "1e-7"},
                      NumberCase{"smallWithDigits", 1.5e-7, "1.5e-7"},
                      NumberCase{"lowestDecimal", 1e-6, "0.000001"},
                      NumberCase{"belowBig", 123456789012345680000.0, "123456789012345680000.0"},
                      NumberCase{"zero", 0.0, "0.0"}, NumberCase{"negativeZero", -0.0, "-0.0"},
                      NumberCase{"negative", -2.5, "-2.5"},
                      NumberCase{"sumOfTenths", 0.1 + 0.2, "0.30000000000000004"},
                      NumberCase{"coordinate", 4321987.6543, "4321987.6543"},
                      NumberCase{"largest", std::numeric_limits<double>::max(),
                                 "1.7976931348623157e+308"},
                      NumberCase{"smallest", std::numeric_limits<double>::denorm_min(), "5e-324"},
                      NumberCase{"negativeExponent", -3.25e22, "-3.25e+22"}),
    [](const auto& info) { return std::string(info.param.name); });

// Python's float() is the independent reader: every text must give back the same bits.
TEST(GcpNumberReadBackTest, pythonReadsEveryTextBackToTheSameValue) {
  // The fixed values are the edges: 9.999999e-7 lies just below the change of notation at 1e-6,
  // and the largest and smallest doubles bound the exponent range.
  std::vector<double> values{12.0,
                             0.001,
                             1e21,
                             1e-7,
                             1e-6,
                             9.999999e-7,
                             0.1 + 0.2,
                             -0.0,
                             std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::denorm_min(),
                             22.123456789012345};
  // A fixed start value makes every run test the same numbers, so a failure can be repeated.
  std::uint64_t state = 0x9E3779B97F4A7C15ull;  // fixed seed
  for (int i = 0; i < 200; ++i) {
    // Unsigned arithmetic wraps modulo 2^64, which is well defined and is what this generator
    // relies on.
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    // Taking the bits as a double spreads the values over both signs and the whole exponent range,
    // which drawing from an interval would not do.
    const double value = std::bit_cast<double>(state);
    // Some bit patterns are infinities or NaNs and are left out, so the list holds at most 11 +
    // 200 values. Later checks therefore use texts.size() and not a fixed count.
    if (std::isfinite(value)) values.push_back(value);
  }
  QStringList texts;
  for (const double value : values) texts << gcpNumberText(value);
  QProcess each;
  // Python puts everything after the -c script into sys.argv from index 1 on, so a text such as
  // "-0.0" is data and is not taken for an option.
  each.start("/usr/bin/python3", QStringList{"-c",
                                             "import struct,sys\nfor t in sys.argv[1:]: "
                                             "print(struct.pack('<d', float(t)).hex())"} +
                                     texts);
  ASSERT_TRUE(each.waitForFinished(veyrun_test::scaledMs(10000)));
  const QStringList bits =
      QString::fromLatin1(each.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
  // A text that float() rejects ends the script there, which leaves fewer lines than texts. This
  // check must come before the loop, which indexes both lists together.
  ASSERT_EQ(bits.size(), texts.size()) << each.readAllStandardError().toStdString();
  for (qsizetype i = 0; i < texts.size(); ++i) {
    // Comparing bytes is stricter than ==, which would take -0.0 for 0.0. For 12.0 both sides give
    // 0000000000002840, because '<d' packs the low byte first just as the host stores it.
    const auto raw = std::bit_cast<std::array<unsigned char, 8>>(values[std::size_t(i)]);
    const QString expected =
        QByteArray(reinterpret_cast<const char*>(raw.data()), 8).toHex();  // little-endian host
    EXPECT_EQ(bits[i], expected) << texts[i].toStdString();
    EXPECT_TRUE(texts[i].contains('.') || texts[i].contains('e')) << texts[i].toStdString();
  }
}

struct ParseCase {
  const char* name;
  // Raw bytes and not a QString, so that a row can hold input that is not valid UTF-8.
  QByteArray bytes;
  bool parses;
  std::vector<qint64> indexes;  // the points' indexes in order, when it parses
};

void PrintTo(const ParseCase& row, std::ostream* out) {
  *out << row.name;
}

class GcpFileParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(GcpFileParseTest, readsGoodFilesAndRefusesDamagedOnes) {
  const GcpFileResult<GcpData> parsed = GcpFile::parse(GetParam().bytes);
  ASSERT_EQ(parsed.has_value(), GetParam().parses);
  // A refused row ends here, since there is no value to look into.
  if (!parsed) return;
  std::vector<qint64> indexes;
  for (const GcpPoint& point : parsed->points) indexes.push_back(point.index);
  EXPECT_EQ(indexes, GetParam().indexes);
}

// An empty file is good and has no points, but a header with two fields is refused. In
// laterIndexWinsInPlace the third line replaces the point with index 1 at its old place, so the
// order is 1, 2 and not 2, 1. 4294967301 is 2^32 + 5 and would shrink to 5 in 32 bits. A single
// bad field refuses the whole file, and "inf" is refused although common number readers accept it.
INSTANTIATE_TEST_SUITE_P(
    Rows, GcpFileParseTest,
    ::testing::Values(
        ParseCase{"empty", "", true, {}}, ParseCase{"headerOnly", "p\tn\tNEU\n", true, {}},
        ParseCase{"emptyHeaderTexts", "\t\t\n", true, {}},
        ParseCase{"noFinalNewline", "p\tn\tt\n0007\t1\t2\t3", true, {7}},
        ParseCase{"blankLinesSkipped", "p\tn\tt\n\n0001\t1\n\n0002\t2\n", true, {1, 2}},
        ParseCase{"laterIndexWinsInPlace", "p\tn\tt\n1\t1\n2\t2\n1\t9\n", true, {1, 2}},
        ParseCase{"beyond32Bits", "p\tn\tt\n4294967301\t1\t2\t3\n", true, {4294967301}},
        ParseCase{"twoHeaderFields", "p\tn\n0001\t1\t2\t3\n", false, {}},
        ParseCase{"letterIndex", "p\tn\tt\nA1\t1\t2\t3\n", false, {}},
        ParseCase{"fractionIndex", "p\tn\tt\n1.5\t1\t2\t3\n", false, {}},
        ParseCase{"indexBeyond64Bits", "p\tn\tt\n99999999999999999999\t1\n", false, {}},
        ParseCase{"wordCoordinate", "p\tn\tt\n0001\t1\tnorth\t3\n", false, {}},
        ParseCase{"infiniteCoordinate", "p\tn\tt\n0001\t1\tinf\t3\n", false, {}},
        ParseCase{"notUtf8", "p\tn\tt\n0001\t1\t2\t3\t\xff\xfe\tname\n", false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GcpFileTest, aShortPointLineFillsTheRestWithZeroAndEmptyTexts) {
  // The line has three of the six fields, so z, time and name take their defaults.
  const auto parsed = GcpFile::parse("p\tn\tt\n7\t1.5\t2.5");
  ASSERT_TRUE(parsed);
  ASSERT_EQ(parsed->points.size(), 1u);
  const GcpPoint& point = parsed->points.front();
  EXPECT_EQ(point.index, 7);
  EXPECT_EQ(point.x, 1.5);
  EXPECT_EQ(point.y, 2.5);
  EXPECT_EQ(point.z, 0.0);
  EXPECT_EQ(point.time, "");
  EXPECT_EQ(point.name, "");
}

TEST(GcpFileTest, crlfLinesReadLikeLfAndFieldsAreTrimmed) {
  // The fields of a point line are index, x, y, z, time and name. " 0012 " is trimmed and read as
  // decimal 12 in spite of its leading zeros, and 3e2 is read as 300. The blank inside "P 12"
  // survives because only the ends are trimmed.
  const auto parsed = GcpFile::parse(
      "+proj=utm +zone=50\tWGS 84 / UTM zone 50N\tENU\r\n 0012 \t 1.25 \t-2\t3e2\t17.5\tP 12\r\n");
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->projection, "+proj=utm +zone=50");
  EXPECT_EQ(parsed->projectionName, "WGS 84 / UTM zone 50N");
  EXPECT_EQ(parsed->coordinateType, "ENU");
  ASSERT_EQ(parsed->points.size(), 1u);
  const GcpPoint& point = parsed->points.front();
  EXPECT_EQ(point.index, 12);
  EXPECT_EQ(point.x, 1.25);
  EXPECT_EQ(point.y, -2.0);
  EXPECT_EQ(point.z, 300.0);
  EXPECT_EQ(point.time, "17.5");
  EXPECT_EQ(point.name, "P 12");
}

TEST(GcpFileTest, writesHeaderAndPointLinesEachEndedByNewline) {
  GcpData data{.projection = "+proj=longlat +datum=WGS84 +no_defs",
               .projectionName = "WGS 84",
               .coordinateType = "BLH"};
  data.put({.index = 7, .name = "P1", .x = 1.5, .y = 2.5, .z = 0, .time = "1700000000.5"});
  data.put({.index = 12345, .name = "far", .x = 12, .y = 0.001, .z = 1e21, .time = "null"});
  data.put({.index = 3, .name = "tiny", .x = 1e-7, .y = -4, .z = 0.5, .time = ""});
  // Points keep the order in which they were put, so 3 stays behind 12345. The index is padded to
  // four digits and longer ones are not cut. The time is text and is copied as it is, be it "null"
  // or empty, and the name goes last.
  EXPECT_EQ(GcpFile::serialize(data),
            "+proj=longlat +datum=WGS84 +no_defs\tWGS 84\tBLH\n"
            "0007\t1.5\t2.5\t0.0\t1700000000.5\tP1\n"
            "12345\t12.0\t0.001\t1e+21\tnull\tfar\n"
            "0003\t1e-7\t-4.0\t0.5\t\ttiny\n");
}

TEST(GcpFileTest, tabsAndLineBreaksInTextsBecomeBlanksSoLaterLinesStayIntact) {
  GcpData data{
      .projection = "+proj=a\t+b", .projectionName = "two\nlines", .coordinateType = "N\rEU"};
  // A line break left in this name would start a line "c", whose index is no number, and the
  // parser would then refuse the whole file.
  data.put({.index = 1, .name = "a\tb\nc", .x = 1, .y = 2, .z = 3, .time = "t\r\n"});
  data.put({.index = 2, .name = "next", .x = 4, .y = 5, .z = 6, .time = "9.0"});
  const QByteArray bytes = GcpFile::serialize(data);
  // One header and two points give three line ends, so no text added a line of its own.
  EXPECT_EQ(bytes.count('\n'), 3);
  EXPECT_EQ(bytes.count('\r'), 0);
  const auto back = GcpFile::parse(bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->projection, "+proj=a +b");
  EXPECT_EQ(back->projectionName, "two lines");
  ASSERT_EQ(back->points.size(), 2u);
  EXPECT_EQ(back->points[0].name, "a b c");
  EXPECT_EQ(back->points[1].name, "next");
  EXPECT_EQ(back->points[1].z, 6.0);
}

TEST(GcpFileTest, aWrittenFileReadsBackToTheSameData) {
  GcpData data{.projection = "+proj=utm +zone=50 +datum=WGS84 +units=m +no_defs",
               .projectionName = "WGS 84 / UTM zone 50N",
               .coordinateType = "NEU"};
  // These values need the full precision: 0.1 + 0.2 takes 17 digits and 5e-324 is the smallest
  // positive double. The index does not fit 32 bits, and the name needs UTF-8 both ways.
  data.put({.index = 4294967301,
            .name = "东北角",
            .x = 0.1 + 0.2,
            .y = -1e-300,
            .z = 5e-324,
            .time = "12.0"});
  const auto back = GcpFile::parse(GcpFile::serialize(data));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->projectionName, data.projectionName);
  ASSERT_EQ(back->points.size(), 1u);
  const GcpPoint& point = back->points.front();
  EXPECT_EQ(point.index, 4294967301);
  EXPECT_EQ(point.name, "东北角");
  // Exact comparison is meant here: the shortest text must give back the very same double, not a
  // near one.
  EXPECT_EQ(point.x, 0.1 + 0.2);
  EXPECT_EQ(point.y, -1e-300);
  EXPECT_EQ(point.z, 5e-324);
}

TEST(CoordinateSystemTypeTest, readsOnlyTheExactTexts) {
  EXPECT_EQ(coordinateSystemTypeFromString("BLH"), CoordinateSystemType::BLH);
  EXPECT_EQ(coordinateSystemTypeFromString("NEU"), CoordinateSystemType::NEU);
  // Case matters, and an unknown or empty text gives no value instead of a default type.
  EXPECT_EQ(coordinateSystemTypeFromString("neu"), std::nullopt);
  EXPECT_EQ(coordinateSystemTypeFromString(""), std::nullopt);
  EXPECT_EQ(coordinateSystemTypeText(CoordinateSystemType::ENU), "ENU");
}

}  // namespace
}  // namespace veyrun
