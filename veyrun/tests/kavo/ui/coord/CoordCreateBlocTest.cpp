/*
 * Checks the form that creates a coordinate point: its input filters, the values it holds for
 * three coordinate systems, and the save into a project. Typed values go through `setCoordParam`
 * into the form of the chosen system, and `SavePoint` stores them together with the other forms
 * from the transformation service. The save goes on after `add` returns, so the tests wait for
 * `saved` or for the point to appear in the project. The point is stored even when the service is
 * down or the bloc is closed early.
 */
#include "kavo/ui/coord/CoordCreateBloc.h"

#include <QUuid>

#include "CoordTestWorld.h"
#include "kavo/common/utils/InputFormatters.h"

namespace kavo::test {
namespace {

using veyrun::test::waitUntil;
using namespace coord_create;

class CoordCreateBlocTest : public CoordTestWorld {
 protected:
  // Looks the project up again on each call, so it shows what a save has stored by then. A failed
  // lookup or a missing project fails the test and gives an empty list, which keeps the callers'
  // size checks valid.
  std::vector<CoordPoint> points() {
    auto held = projects->findProjectById(project.projectId);
    EXPECT_TRUE(held && *held);
    return held && *held ? (*held)->points : std::vector<CoordPoint>{};
  }
};

// What a row shows after typing `typed` over `before` through the row's formatters.
QString typed(const FormatterChain& chain, const QString& before, const QString& after) {
  return applyFormatters(chain, EditValue::at(before, int(before.size())),
                         EditValue::at(after, int(after.size())))
      .text;
}

TEST_F(CoordCreateBlocTest, opensWithoutANameOnInputAndBLH) {
  CoordCreateBloc bloc(*projects);
  EXPECT_EQ(bloc.state().validation(), CoordCreateValidation::noName);
  EXPECT_EQ(bloc.state().type, PointType::input);
  EXPECT_EQ(bloc.state().system, CoordinateSystemType::BLH);
  EXPECT_EQ(CoordCreateBloc::systemName(CoordinateSystemType::ENU), "ENZ");
  EXPECT_EQ(CoordCreateBloc::systemName(CoordinateSystemType::ECEF), "ECEF");
  // Without a name a save does nothing.
  bloc.add(SavePoint{});
  EXPECT_FALSE(bloc.state().saving);
}

TEST_F(CoordCreateBlocTest, theRowsFiltersBoundTheGeodeticRowsAndKeepLettersOut) {
  const auto latitude = Input::floatNumber(90, -90);
  const auto longitude = Input::floatNumber(180, -180);
  const auto free = Input::floatNumber();
  // 91 is above the bound, so the edit is refused and the old text stays; the bound itself, as in
  // -90 below, is accepted.
  EXPECT_EQ(typed(latitude, "9", "91"), "9");
  EXPECT_EQ(typed(latitude, "-9", "-90"), "-90");
  EXPECT_EQ(typed(longitude, "-18", "-181"), "-18");
  EXPECT_EQ(typed(free, "12", "12a"), "12");
  EXPECT_EQ(typed(free, "", "-12345678.5"), "-12345678.5");
  // The 31 letters are cut to 30; refusing the edit would have left 29.
  EXPECT_EQ(typed(Input::projectName(), QString(29, 'n'), QString(31, 'n')).size(), 30);
  EXPECT_EQ(CoordCreateBloc::numberOf(""), 0.0);
  // A lone minus is what the row holds on the way to a negative number, and it counts as 0.
  EXPECT_EQ(CoordCreateBloc::numberOf("-"), 0.0);
  EXPECT_EQ(CoordCreateBloc::numberOf("-90"), -90.0);
}

TEST_F(CoordCreateBlocTest, changingTheFormZeroesAllThreeForms) {
  CoordCreateBloc bloc(*projects);
  bloc.setCoordParam({.pX = 22.6});
  // Only `pY` is given, so the 22.6 set just before must stay.
  bloc.setCoordParam({.pY = 114.1});
  EXPECT_EQ(bloc.state().blhParam, (CoordParam{22.6, 114.1, 0}));
  bloc.add(CoordinateSystemChanged{CoordinateSystemType::ECEF});
  bloc.setCoordParam({.pH = 7});
  EXPECT_EQ(bloc.state().ecefParam, (CoordParam{0, 0, 7}));
  // Going back brings neither the old 22.6 nor the 7 typed for ECEF, as a change clears more than
  // the form being opened.
  bloc.add(CoordinateSystemChanged{CoordinateSystemType::BLH});
  EXPECT_EQ(bloc.state().blhParam, CoordParam{});
  EXPECT_EQ(bloc.state().ecefParam, CoordParam{});
  EXPECT_EQ(bloc.state().enuParam, CoordParam{});
}

TEST_F(CoordCreateBlocTest, aSavedGeodeticPointGetsANewIdAndItsOtherFormsFromTheService) {
  CoordCreateBloc bloc(*projects);
  bloc.add(NameChanged{QStringLiteral("P1")});
  bloc.add(PointTypeChanged{PointType::control});
  bloc.setCoordParam({.pX = 22.6, .pY = 114.1, .pH = 5.0});
  bloc.add(SavePoint{});
  // A second press while the first save runs makes no second point.
  bloc.add(SavePoint{});
  ASSERT_TRUE(waitUntil([&] { return bloc.state().saved; }, veyrun::test::longWait));
  const auto all = points();
  ASSERT_EQ(all.size(), 1u);
  const CoordPoint& point = all.front();
  EXPECT_FALSE(QUuid::fromString(point.id).isNull());
  EXPECT_EQ(QUuid::fromString(point.id).version(), QUuid::Random);
  EXPECT_EQ(point.name, "P1");
  EXPECT_EQ(point.type, "control");
  EXPECT_EQ(point.originalCoordSystem, "BLH");
  EXPECT_EQ(point.blh->b, 22.6);
  EXPECT_EQ(point.blh->h, 5.0);
  // `compute` gives north first and east second, so comparing both fields would catch a swap.
  const auto enu = TransformationStandIn::compute(csText(), 22.6, 114.1, 5.0, 2);
  ASSERT_TRUE(point.enu && enu);
  EXPECT_NEAR(point.enu->n, (*enu)[0], 1e-5);
  EXPECT_NEAR(point.enu->e, (*enu)[1], 1e-5);
  ASSERT_TRUE(point.ecef);
  EXPECT_FALSE(point.deviceHeight);
  EXPECT_FALSE(point.solSatellite);
}

TEST_F(CoordCreateBlocTest, withTheServiceDownOnlyTheTypedFormIsStoredAndTheSaveSucceeds) {
  standIn.stop();
  CoordCreateBloc bloc(*projects);
  bloc.add(CoordinateSystemChanged{CoordinateSystemType::ENU});
  bloc.add(NameChanged{QStringLiteral("flat")});
  // In this system `pX` is east and `pY` is north: 500100 comes back as `e` and 2500200 as `n`.
  bloc.setCoordParam({.pX = 500100.0, .pY = 2500200.0, .pH = 3.0});
  bloc.add(SavePoint{});
  ASSERT_TRUE(waitUntil([&] { return bloc.state().saved; }, veyrun::test::longWait));
  const auto all = points();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].originalCoordSystem, "ENU");
  ASSERT_TRUE(all[0].enu);
  EXPECT_EQ(all[0].enu->e, 500100.0);
  EXPECT_EQ(all[0].enu->n, 2500200.0);
  EXPECT_FALSE(all[0].blh);
  EXPECT_FALSE(all[0].ecef);
}

TEST_F(CoordCreateBlocTest, aPageLeftBeforeTheSaveEndsStillStoresThePoint) {
  // Declared outside the block because the listener writes to it for as long as the subscription
  // lives.
  bool sawSaved = false;
  {
    CoordCreateBloc bloc(*projects);
    auto watch = bloc.listenState([&](const CoordCreateState& s) { sawSaved |= s.saved; });
    bloc.add(NameChanged{QStringLiteral("gone")});
    bloc.setCoordParam({.pX = 22.6, .pY = 114.1});
    bloc.add(SavePoint{});
    // Closed right after the save was asked for, so the bloc is gone while the save may still be
    // running. The point must arrive all the same, and the listener must not hear of it.
    bloc.close();
  }
  ASSERT_TRUE(waitUntil([&] { return points().size() == 1; }, veyrun::test::longWait));
  EXPECT_EQ(points()[0].name, "gone");
  EXPECT_FALSE(sawSaved);
}

}  // namespace
}  // namespace kavo::test
