/*
 * Checks the model tables directly, without a device identity or a running flavour: finding a
 * model by the id a text begins with, the support test, and the order and contents of the tables.
 */
#include "slam/models/SlamSettingRepo.h"

#include <QStringList>

#include <gtest/gtest.h>

#include "slam/models/FlavorSlam.h"

namespace veyrun {
namespace {

TEST(SlamSettingRepoTest, prefixGivesTheModelOfItsTable) {
  EXPECT_EQ(FlavorSlam::orvel().getSlamDeviceType("TORMUND-0001"), SlamDeviceType::tormund);
  EXPECT_EQ(FlavorSlam::halvern().getSlamDeviceType("TORMUND-0001"), SlamDeviceType::unknown);
  // The text must begin with an id, not the id with the text: hv is only the start of hva1 and so
  // finds nothing.
  EXPECT_EQ(FlavorSlam::halvern().getSlamDeviceType("hv"), SlamDeviceType::unknown);
  EXPECT_EQ(FlavorSlam::factory().getSlamDeviceType("Hva4x"), SlamDeviceType::tormund);
}

TEST(SlamSettingRepoTest, longestIdWins) {
  // ABCD begins with both ab and abc, and the longer id wins although it stands second; abd fits
  // only ab.
  const SlamSettingRepo table({{SlamDeviceType::pellar, "c", "A", "ab", "p"},
                               {SlamDeviceType::sorvik, "c", "B", "abc", "p"}});
  EXPECT_EQ(table.getSlamDeviceType("ABCD"), SlamDeviceType::sorvik);
  EXPECT_EQ(table.getSlamDeviceType("abd"), SlamDeviceType::pellar);
}

TEST(SlamSettingRepoTest, supportIgnoresCase) {
  EXPECT_TRUE(FlavorSlam::orvel().isSupport("Sorvik20240001"));
  EXPECT_FALSE(FlavorSlam::orvel().isSupport("hva1"));
  EXPECT_FALSE(FlavorSlam::orvel().isSupport(""));
}

TEST(SlamSettingRepoTest, tablesKeepTheirOrder) {
  QStringList ids;
  for (const auto& settings : FlavorSlam::factory().all()) ids << settings.id;
  // Order matters because model detection from an identity takes the first descriptor that
  // matches.
  EXPECT_EQ(ids.join(','), "hva1,hva2,hva3,hva4,tormund,sorvik,pellar,quillon,wdn47p");
  EXPECT_EQ(FlavorSlam::hva1().calibFileName, "halvern_slam_calib");
  EXPECT_EQ(FlavorSlam::wdn47p().apPrefix, "pellar_ota");
}

}  // namespace
}  // namespace veyrun
