#include "tool/system/RandStr.h"

#include <algorithm>
#include <array>

#include <gtest/gtest.h>

namespace streamhop {
namespace {

const QString alphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

TEST(RandStrTest, GivesTheLengthAskedFromTheAlphabet) {
  for (const int length : {0, 1, 8, 33}) {
    const QString text = RandStr(length);
    EXPECT_EQ(text.size(), length);
    for (const QChar c : text) EXPECT_TRUE(alphabet.contains(c)) << c.toLatin1();
  }
}

TEST(RandStrTest, EveryCharacterHasTheSameChance) {
  // A modulo on bytes would give the first 8 characters 5/4 the chance of the others:
  // with 10,000 expected per character that is 2,500 too many, far beyond chance (~100).
  constexpr int perCharacter = 10000;
  const QString text = RandStr(62 * perCharacter);
  std::array<int, 62> counts{};
  for (const QChar c : text) ++counts[static_cast<std::size_t>(alphabet.indexOf(c))];
  const auto [least, most] = std::minmax_element(counts.begin(), counts.end());
  EXPECT_GT(*least, perCharacter * 94 / 100);
  EXPECT_LT(*most, perCharacter * 106 / 100);
}

}  // namespace
}  // namespace streamhop
