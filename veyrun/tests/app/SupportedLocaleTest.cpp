/*
 * Checks how locales are matched against the list supportedLocale() returns. The parameterised
 * rows compare whole tags through toSupportedLocale and findLocaleConfig, which fall back
 * differently, and the plain tests pin the list's order and the reading of stored strings.
 */
#include "app/SupportedLocale.h"

#include <gtest/gtest.h>

namespace veyrun {
namespace {

struct LocaleRow {
  SupportedLocale given;
  int supportedEntry;  // 1-based row of the list, 0 for the English fallback
  // Without a match this is 1, the Deutsch row, whereas toSupportedLocale gives English, row 2.
  int configEntry;     // 1-based row findLocaleConfig gives
};

class SupportedLocaleTest : public ::testing::TestWithParam<LocaleRow> {};

TEST_P(SupportedLocaleTest, wholeTagsMatch) {
  const LocaleRow& row = GetParam();
  const auto& entries = supportedLocale();
  const SupportedLocale expected =
      row.supportedEntry ? entries[row.supportedEntry - 1].locale : SupportedLocale{"en", ""};
  EXPECT_EQ(toSupportedLocale(row.given), expected) << row.given.languageTag().toStdString();
  // Entries come back as the list holds them.
  EXPECT_EQ(&findLocaleConfig(row.given), &entries[row.configEntry - 1])
      << row.given.languageTag().toStdString();
}

// {"zh-HK", ""} finds row 12 because both tags read the same, while adding Hant to zh and TW stops
// row 13 from matching.
INSTANTIATE_TEST_SUITE_P(
    Rows, SupportedLocaleTest,
    ::testing::Values(LocaleRow{{"zh", "TW"}, 13, 13}, LocaleRow{{"en", ""}, 2, 2},
                      LocaleRow{{"en", "US"}, 0, 1}, LocaleRow{{"zh", ""}, 0, 1},
                      LocaleRow{{"pt", ""}, 0, 1}, LocaleRow{{"zh-HK", ""}, 12, 12},
                      LocaleRow{{"ja", ""}, 10, 10}, LocaleRow{{"de", "DE"}, 0, 1},
                      LocaleRow{{"zh", "TW", "Hant"}, 0, 1}, LocaleRow{{"", ""}, 0, 1}));

TEST(SupportedLocaleListTest, menuOrderAndNames) {
  const auto& entries = supportedLocale();
  // Ends the test on a wrong count, before indexes 9 and 11 are read.
  ASSERT_EQ(entries.size(), 13u);
  EXPECT_EQ(entries.front().name, "Deutsch");
  EXPECT_EQ(entries[9].name, QString::fromUtf8("日本語"));
  EXPECT_EQ(entries.back().name, QString::fromUtf8("中文繁體\uFF08台灣\uFF09"));
  EXPECT_EQ(entries[11].locale.languageTag(), "zh-HK");
}

TEST(SupportedLocaleListTest, storedTagsAcceptEitherSeparator) {
  EXPECT_EQ(toSupportedLocale(QStringLiteral("zh_CN")), (SupportedLocale{"zh", "CN"}));
  EXPECT_EQ(toSupportedLocale(QStringLiteral("zh-CN")), (SupportedLocale{"zh", "CN"}));
  // Text that matches no entry gives the English fallback.
  EXPECT_EQ(toSupportedLocale(QStringLiteral("../etc")), (SupportedLocale{"en", ""}));
}

}  // namespace
}  // namespace veyrun
