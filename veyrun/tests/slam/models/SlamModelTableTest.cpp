/*
 * Checks how a device's serial number and access-point name are turned into a SlamDeviceType. The
 * first suite runs each row against a table it names itself, and the last test lets the running
 * flavour choose the table. That flavour is state shared by the whole process, so the last test
 * has to clear it between settings and again when it ends.
 */
#include "slam/models/SlamModelTable.h"

#include <gtest/gtest.h>

#include "flavors/Flavor.h"
#include "slam/models/FlavorSlam.h"

namespace veyrun {
namespace {

struct DetectCase {
  const char* name;
  // Held as a function pointer so that the table is fetched inside the test body, not while the
  // rows are being built.
  const SlamSettingRepo& (*table)();
  // An empty optional leaves the identity's field untouched, which is a different input from "", a
  // serial that is present but has no characters.
  std::optional<const char*> sn;
  std::optional<const char*> ssid;
  SlamDeviceType expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// DetectCase; without it a failing row would be shown as raw bytes.
void PrintTo(const DetectCase& row, std::ostream* out) {
  *out << row.name;
}

class DetectionTest : public ::testing::TestWithParam<DetectCase> {};

TEST_P(DetectionTest, givesTheModelOfTheFirstMatchingDescriptor) {
  const DetectCase& row = GetParam();
  SlamIdentity identity;
  if (row.sn) identity.sn = QString::fromUtf8(*row.sn);
  if (row.ssid) identity.ssid = QString::fromUtf8(*row.ssid);
  EXPECT_EQ(getSlamDeviceType(row.table(), identity), row.expected);
}

// Several rows are near misses of others: PELLAR220400089 gives pellar but PELLAR0123, with a 0
// straight after the id, gives unknown, and pellar_00089 matches as an access-point name while
// pellar00 has no underscore and does not.
INSTANTIATE_TEST_SUITE_P(
    Rows, DetectionTest,
    ::testing::Values(
        DetectCase{
            "makerSerialPellar", FlavorSlam::orvel, "PELLAR220400089", {}, SlamDeviceType::pellar},
        DetectCase{
            "makerSerialSorvik", FlavorSlam::orvel, "SORVIK123456", {}, SlamDeviceType::sorvik},
        DetectCase{"makerApName", FlavorSlam::orvel, {}, "pellar_00089", SlamDeviceType::pellar},
        DetectCase{"zeroAfterId", FlavorSlam::orvel, "PELLAR0123", {}, SlamDeviceType::unknown},
        DetectCase{"partnerRefusesMakerIds",
                   FlavorSlam::halvern,
                   "PELLAR220400089",
                   {},
                   SlamDeviceType::unknown},
        DetectCase{"partnerHva3", FlavorSlam::halvern, "HVA3120001", {}, SlamDeviceType::sorvik},
        DetectCase{"bothAbsent", FlavorSlam::orvel, {}, {}, SlamDeviceType::unknown},
        DetectCase{"emptySerialFallsToApName", FlavorSlam::orvel, "", "Quillon_ab",
                   SlamDeviceType::quillon},
        DetectCase{"mixedCaseSerial", FlavorSlam::orvel, "sOrViK9", {}, SlamDeviceType::sorvik},
        // tormund stands before sorvik in the maker's table: its serial test wins
        // although the access-point name names another model.
        DetectCase{"serialBeforeApOfSameDescriptor", FlavorSlam::orvel, "xxTORMUND5", "sorvik_1",
                   SlamDeviceType::tormund},
        // The sorvik descriptor's ap test comes before the pellar descriptor's serial test.
        DetectCase{"earlierDescriptorsApBeatsLaterSerial", FlavorSlam::orvel, "PELLAR22",
                   "sorvik_1", SlamDeviceType::sorvik},
        DetectCase{
            "apWithoutUnderscore", FlavorSlam::orvel, {}, "pellar00", SlamDeviceType::unknown},
        DetectCase{"factoryHasBoth", FlavorSlam::factory, "WDN47P1", {}, SlamDeviceType::pellar}));

TEST(SlamModelTableTest, theRunningFlavourChoosesTheTable) {
  struct Row {
    Flavor flavor;
    std::size_t size;
  };
  // The factory table joins the other two, 5 + 4 = 9, so a descriptor added to either of them and
  // to factory changes two of these counts.
  for (const Row& row : {Row{Flavor::VEYRUN, 5}, Row{Flavor::Pimra, 4}, Row{Flavor::factory, 9}}) {
    F::resetForTest();
    F::setAppFlavor(row.flavor);
    EXPECT_EQ(slamConfigs().all().size(), row.size);
  }
  F::resetForTest();
  F::setAppFlavor(Flavor::VEYRUN);
  EXPECT_EQ(getSlamDeviceType({.sn = QStringLiteral("SORVIK123456"), .ssid = {}}),
            SlamDeviceType::sorvik);
  // Leaves no flavour set for tests that run later in the same process.
  F::resetForTest();
}

}  // namespace
}  // namespace veyrun
