#include "ui/home/LasFileName.h"

#include <gtest/gtest.h>

namespace veyrun {
namespace {

struct LasNameRow {
  const char* name;
  QDateTime time;
  QString expected;
};

class LasFileNameTest : public ::testing::TestWithParam<LasNameRow> {};

TEST_P(LasFileNameTest, FieldsHaveNoLeadingZeros) {
  EXPECT_EQ(lasFileName(GetParam().time), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, LasFileNameTest,
    ::testing::Values(LasNameRow{"singleDigits", QDateTime(QDate(2024, 3, 7), QTime(9, 5, 2, 41)),
                                 "SLAM-2024-3-7-9-5-2-41.las"},
                      LasNameRow{"allZero", QDateTime(QDate(2025, 1, 1), QTime(0, 0, 0, 0)),
                                 "SLAM-2025-1-1-0-0-0-0.las"},
                      LasNameRow{"widest", QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59, 999)),
                                 "SLAM-2026-12-31-23-59-59-999.las"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LasFileNameSameSecondTest, TwoRecordingsInOneSecondDifferByTheMillisecond) {
  const QDateTime first(QDate(2024, 3, 7), QTime(9, 5, 2, 41));
  EXPECT_NE(lasFileName(first), lasFileName(first.addMSecs(1)));
}

}  // namespace
}  // namespace veyrun
