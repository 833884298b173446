#include "utils/NumberText.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include <QFile>

#include "BuildPath.h"

#include <gtest/gtest.h>

namespace veyrun {
namespace {

TEST(NumberTextTest, writesTheFormsFieldsAndFilesUse) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {500000.0, "500000.0"},  // GCC's own shortest form writes 5e+05
      {298.2572221, "298.2572221"},
      {0.9996, "0.9996"},
      {0.000001, "0.000001"},  // and 1e-06 here
      {1e-7, "1e-7"},          // and 1e-07 here
      {1.5e21, "1.5e+21"},
      {1e21, "1e+21"},
      {999999999999999900000.0, "999999999999999900000.0"},
      {-12.5, "-12.5"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {std::numeric_limits<double>::quiet_NaN(), "NaN"},
      {std::numeric_limits<double>::infinity(), "Infinity"},
      {-std::numeric_limits<double>::infinity(), "-Infinity"},
      {5e-324, "5e-324"},
  };
  for (const auto& c : cases) EXPECT_EQ(numberText(c.value), QString::fromLatin1(c.text)) << c.text;
}

// JavaScript's String(x) with the ".0" rule is the judge, for values of every magnitude.
TEST(NumberTextTest, agreesWithJavaScriptOnItsTable) {
  QFile table(VEYRUN_NUMBER_TEXT_TABLE);
  ASSERT_TRUE(table.open(QIODevice::ReadOnly));
  int checked = 0;
  while (!table.atEnd()) {
    const QList<QByteArray> fields = table.readLine().trimmed().split(' ');
    if (fields.size() != 2) continue;
    bool ok = false;
    const double value = std::bit_cast<double>(std::uint64_t(fields[0].toULongLong(&ok, 16)));
    ASSERT_TRUE(ok);
    EXPECT_EQ(numberText(value), QString::fromLatin1(fields[1])) << fields[0].toStdString();
    // What it writes reads back to the same double.
    if (std::isfinite(value)) {
      EXPECT_EQ(numberText(value).toDouble(), value);
    }
    ++checked;
  }
  EXPECT_GT(checked, 1000);
}

}  // namespace
}  // namespace veyrun
