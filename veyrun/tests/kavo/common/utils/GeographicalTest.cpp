/*
 * Checks the conversion between decimal degrees and degree:minute:second text in both directions.
 * Fixed cases show the layout and the reading of parts, and a table file compares many values with
 * expected texts and then converts each text back. Values are compared for equality, with no
 * tolerance, since the conversion is meant to work on the decimal digits and not on rounded binary
 * products.
 */
#include "kavo/common/utils/Geographical.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include <QFile>

#include <gtest/gtest.h>

#include "BuildPath.h"

namespace kavo {
namespace {

// For 114.123456 the fraction gives 7.40736 minutes, and 0.40736 minutes gives 24.4416 seconds.
// One third is taken as its shortest text 0.3333333333333333, hence the long run of nines. Degrees
// are padded to three digits after the sign, -0.5 keeps its minus although its degrees are 0, and
// 1000 is written without a range check.
TEST(GeographicalTest, ddToDmsWritesTheExactDecimalValue) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {120.5, "120:30:00"},
      {114.123456, "114:07:24.4416"},
      {0.0001, "000:00:00.36"},
      {1.0 / 3.0, "000:19:59.99999999999988"},
      {-10.25, "-010:15:00"},
      {1000, "1000:00:00"},
      {1e-7, "000:00:00.00036"},
      {5.25, "005:15:00"},
      {0.0, "000:00:00"},
      {-0.5, "-000:30:00"},
      {22.6083333, "022:36:29.99988"},
  };
  for (const auto& c : cases) {
    const auto text = ddToDms(c.value);
    ASSERT_TRUE(text) << c.text;
    EXPECT_EQ(*text, QString::fromLatin1(c.text));
  }
}

// Python's fractions from the shortest decimal text are the judge; every value with at most
// 15 significant digits comes back exactly.
TEST(GeographicalTest, agreesWithExactFractionsAndRoundTrips) {
  QFile table(VEYRUN_KAVO_DMS_TABLE);
  ASSERT_TRUE(table.open(QIODevice::ReadOnly));
  int checked = 0;
  while (!table.atEnd()) {
    const QList<QByteArray> fields = table.readLine().trimmed().split(' ');
    if (fields.size() != 2) continue;
    // The table holds the bits of the double in hexadecimal, so no decimal parsing can change the
    // value before the test starts.
    const double value = std::bit_cast<double>(std::uint64_t(fields[0].toULongLong(nullptr, 16)));
    const auto text = ddToDms(value);
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, QString::fromLatin1(fields[1])) << value;
    const auto back = dmsInputTextToDd(*text);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, value) << text->toStdString();
    ++checked;
  }
  // Lines without exactly two fields are skipped, so an empty or misread table would pass if
  // nothing counted the rows.
  EXPECT_GT(checked, 500);
}

// Parts left out count as 0, and 12:30:36 is 12 + 0.5 + 0.01. Minutes may pass 59, as 010:90:00
// gives 11.5. The sign covers the whole angle: -009:45:00 is -9.75, not -8.25.
TEST(GeographicalTest, dmsInputTextToDdReadsPartsExactly) {
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {"12", 12.0},        {"12:30", 12.5},       {"12:30:36", 12.51},     {"-012:30:00", -12.5},
      {"010:90:00", 11.5}, {"-009:45:00", -9.75}, {"000:00:00.36", 0.0001}};
  for (const auto& c : cases) {
    const auto value = dmsInputTextToDd(QString::fromLatin1(c.text));
    ASSERT_TRUE(value) << c.text;
    EXPECT_EQ(*value, c.value) << c.text;
  }
}

TEST(GeographicalTest, partsThatAreNotNumbersAndNonFiniteAnglesFail) {
  // An empty part is an error, unlike a part left out at the end: 12:30 can be read, 12::30
  // cannot.
  for (const char* text : {"12:xx", "12::30", "", ":", "12:30:1e", "NaN"}) {
    const auto value = dmsInputTextToDd(QString::fromLatin1(text));
    ASSERT_FALSE(value) << text;
    EXPECT_EQ(value.error().code, DmsCode::numberFormat);
  }
  // The detail names the part that failed, not the whole input.
  EXPECT_EQ(dmsInputTextToDd(QStringLiteral("12:xx")).error().detail,
            QStringLiteral("xx is not a valid format"));
  for (double bad :
       {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity()}) {
    EXPECT_FALSE(ddToDms(bad));
  }
}

}  // namespace
}  // namespace kavo
