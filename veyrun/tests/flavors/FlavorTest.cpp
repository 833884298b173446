/*
 * Checks the fixed answers for each edition and for some device models, and the one running
 * edition that F keeps for the whole process. The tests that set it reset it before and after, so
 * no edition leaks into the next test. The other tests pass their flavour or model as an argument
 * and need no such set-up.
 */
#include "flavors/Flavor.h"
#include "flavors/FlavorExt.h"

#include <gtest/gtest.h>

namespace veyrun {
namespace {

TEST(FlavorTest, eachEditionHasItsNameAndModuleEdition) {
  struct Row {
    Flavor flavor;
    const char* title;
    KavoEdition edition;
  };
  // The factory edition has a title of its own but shares the module edition of VEYRUN, so neither
  // can be derived from the other.
  for (const Row& row : {Row{Flavor::VEYRUN, "VEYRUN", KavoEdition::veyrun},
                         Row{Flavor::Pimra, "Pimra", KavoEdition::pimra},
                         Row{Flavor::factory, "VEYRUN工厂版", KavoEdition::veyrun}}) {
    EXPECT_EQ(F::titleOf(row.flavor), QString::fromUtf8(row.title));
    EXPECT_EQ(F::kavoEditionOf(row.flavor), row.edition);
  }
}

TEST(FlavorTest, theRunningFlavourIsSetOnceAndRead) {
  F::resetForTest();
  F::setAppFlavor(Flavor::Pimra);
  EXPECT_EQ(F::title(), "Pimra");
  EXPECT_EQ(F::flavorIndex(), 1);
  F::resetForTest();
}

TEST(FlavorExtTest, unknownModelHasNoPictureAndDefaultBackgrounds) {
  EXPECT_FALSE(FlavorExt::getSlamDeviceImage(SlamDeviceType::unknown));
  EXPECT_EQ(FlavorExt::getStandByBackground(SlamDeviceType::unknown), "images/connected_bg.png");
  EXPECT_EQ(FlavorExt::getStandByPadBackground(SlamDeviceType::unknown),
            "images/connected_bg_iPad.png");
  EXPECT_EQ(FlavorExt::getStandByPadBackground(SlamDeviceType::tormund),
            "images/connected_bg_iPad_tormund.webp");
  EXPECT_EQ(*FlavorExt::getSlamDeviceImage(SlamDeviceType::sorvik), "images/sorvik.webp");
}

TEST(FlavorExtTest, fixedDescriptorsAreTheMakersWhateverTheFlavour) {
  F::resetForTest();
  F::setAppFlavor(Flavor::Pimra);
  // Pimra is running here, so a descriptor that followed the flavour would show up.
  EXPECT_EQ(SlamSettingRepoExt::pellar().name, "PELLAR");
  EXPECT_EQ(SlamSettingRepoExt::pellar().calibFileName, "orvel_pellar_calib");
  EXPECT_EQ(SlamSettingRepoExt::quillon().apPrefix, "trn02k_ap");
  EXPECT_EQ(SlamSettingRepoExt::tormund().id, "tormund");
  EXPECT_EQ(SlamSettingRepoExt::sorvik().type, SlamDeviceType::sorvik);
  F::resetForTest();
}

}  // namespace
}  // namespace veyrun
