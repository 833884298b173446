// The module's names of fix qualities, before and after its catalogue is loaded, and the fix
// quality read from a GGA quality number.
#include <gtest/gtest.h>

#include "kavo/generated/l10n/S.h"
#include "kavo/rtk/core/GpsState.h"
#include "kavo/ui/coord/GpsStateExt.h"
#include "support/TestTimeout.h"

namespace kavo {
namespace {

TEST(GpsStateExt, namesEveryFixQuality) {
  struct Case {
    GpsState state;
    const char* english;
  };
  const Case cases[] = {
      {GpsState::unavailable, "Invalid"},     {GpsState::single, "Single"},
      {GpsState::pseudoRange, "Pseudorange"}, {GpsState::fixedSolution, "Fixed"},
      {GpsState::floatSolution, "Float"},     {GpsState::inertialPositioning, "unknown"},
      {GpsState::fixedPosition, "Static"},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(GpsStateExt::displayName(row.state), row.english) << row.english;
  }
  // A loaded catalogue answers the same keys.
  veyrun::test::await(l10n::S::load(veyrun::l10n::LocaleId::fromCodes("en")));
  EXPECT_EQ(GpsStateExt::displayName(GpsState::fixedSolution), "Fixed");
  EXPECT_EQ(GpsStateExt::displayName(GpsState::fixedPosition), "Static");
}

TEST(GpsState, fromGgaQuality) {
  struct Case {
    int gga;
    GpsState state;
  };
  const Case cases[] = {
      {0, GpsState::unavailable},         {1, GpsState::single},
      {2, GpsState::pseudoRange},         {3, GpsState::unavailable},
      {4, GpsState::fixedSolution},       {5, GpsState::floatSolution},
      {6, GpsState::inertialPositioning}, {7, GpsState::fixedPosition},
      {8, GpsState::unavailable},         {-1, GpsState::unavailable},
  };
  for (const auto& row : cases) EXPECT_EQ(gpsStateFromGga(row.gga), row.state) << row.gga;
}

}  // namespace
}  // namespace kavo
