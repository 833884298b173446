// The English fallback of an entry a catalogue lacks, on a one-key fixture family
// whose Russian catalogue exists but holds null for it: the English forms then follow
// the English plural rule, not the current locale's.
#include <gtest/gtest.h>

#include "generated/fallback_fixture/S.h"
#include "generated/runtime/LocaleId.h"
#include "support/TestTimeout.h"

namespace veyrun::l10n {
namespace {

using FixtureS = veyrun::l10n::fallback_fixture::S;

TEST(CatalogueFallbackTest, englishFormsOfANullEntryFollowTheEnglishRule) {
  test::await(FixtureS::load(LocaleId::fromCodes("ru")));
  // The Russian catalogue is there: the entry falls back, not the language.
  ASSERT_TRUE(FixtureS::family().messagesExistFor("ru"));
  // 21 is "one" under the Russian rule and "other" under the English one.
  EXPECT_EQ(FixtureS().timeDay(21), "21 days");
  EXPECT_EQ(FixtureS().timeDay(1), "1 day");
  EXPECT_EQ(FixtureS().timeDay(0), "0 days");
  EXPECT_EQ(FixtureS().timeDay(101), "101 days");
}

}  // namespace
}  // namespace veyrun::l10n
