#include "utils/SentenceChecksum.h"

#include <gtest/gtest.h>

namespace veyrun {
namespace {

const QString gngsa = QStringLiteral("$GNGSA,M,3,30,21,01,07,08,,,,,,,,1.4,0.6,1.3*2F");

TEST(SentenceChecksumTest, plainNmeaSentenceChecksInBothDigitCases) {
  EXPECT_EQ(xorChecksum(QStringView(gngsa).sliced(1, gngsa.indexOf('*') - 1)), "2f");
  EXPECT_TRUE(hasValidChecksum(gngsa));
  EXPECT_TRUE(hasValidChecksum(QString(gngsa).replace("*2F", "*2f")));
}

TEST(SentenceChecksumTest, checksumIsTwoLowerCaseDigitsWithALeadingZero) {
  EXPECT_EQ(xorChecksum(u""), "00");
  EXPECT_EQ(xorChecksum(u"A"), "41");
  EXPECT_EQ(xorChecksum(u"AK"), "0a");  // 0x41 ^ 0x4B
  // Only the low eight bits of a character count: U+0141 weighs like "A".
  EXPECT_EQ(xorChecksum(u"\u0141"), "41");
}

TEST(SentenceChecksumTest, sentencesThatDoNotCheck) {
  struct Row {
    const char* name;
    QString sentence;
  };
  const Row rows[] = {
      {"wrong digit", QString(gngsa).replace("*2F", "*2E")},
      {"no checksum field", QStringLiteral("$GNGSA,M,3")},
      {"one digit only", QStringLiteral("$GNGSA,M,3*2")},
      {"non-hex digits", QStringLiteral("$GNGSA,M,3*ZZ")},
      {"field at the start", QStringLiteral("*00")},
      {"empty", QString()},
  };
  for (const Row& row : rows) EXPECT_FALSE(hasValidChecksum(row.sentence)) << row.name;
}

TEST(SentenceChecksumTest, theFirstChecksumFieldIsTheOneChecked) {
  // "*zz" is no field; the first real one is "*2F" and covers everything before it.
  EXPECT_EQ(checksumFieldIndex(u"$A*zz,B*2F*00"), 7);
  EXPECT_EQ(checksumFieldIndex(u"$A*zz,B*2F*00", 8), 10);
  EXPECT_EQ(checksumFieldIndex(u"$A,B"), -1);
}

}  // namespace
}  // namespace veyrun
