#include "kavo/ui/coord/CoordEditBloc.h"

#include <proj.h>

#include "CoordTestWorld.h"

namespace kavo::test {
namespace {

using veyrun::test::await;
using namespace coord_edit;

// PROJ's earth-centred position of a geodetic one on the project's ellipsoid (CGCS2000's
// default system here: the stand-in's reading of the ".cs" file decides the numbers).
std::array<double, 3> cart(const QString& csText, double b, double l, double h) {
  // The last argument picks the output form: 1 gives earth-centred x, y, z here, while 2 is used
  // further down for the plane coordinates, with the height at index 2.
  const auto xyz = TransformationStandIn::compute(csText, b, l, h, 1);
  EXPECT_TRUE(xyz);
  // A failed computation is reported by the expectation above, and zeros let the calling test run
  // on instead of reading an empty optional.
  return xyz.value_or(std::array<double, 3>{});
}

std::array<double, 3> geodeticOf(const QString& csText, double x, double y, double z) {
  // Inverse with PROJ itself, on the same ellipsoid line the stand-in reads.
  const QStringList line1 = csText.split('\n').value(0).trimmed().split(' ');
  // Semi-major axis and inverse flattening, indexed by the first number on the first line of the
  // system text. An index beyond the four rows makes at() throw.
  static const std::array<std::array<double, 2>, 4> standard{{{6378245.0, 298.3},
                                                              {6378137.0, 298.2572221},
                                                              {6378137.0, 298.2572236},
                                                              {6378140.0, 298.257}}};
  const auto& e = standard.at(size_t(line1.value(0).toInt()));
  // Seventeen significant digits carry a double through text without loss, so PROJ gets exactly
  // the table's values.
  const QByteArray definition = QStringLiteral("+proj=cart +a=%1 +rf=%2")
                                    .arg(e[0], 0, 'g', 17)
                                    .arg(e[1], 0, 'g', 17)
                                    .toLatin1();
  PJ_CONTEXT* context = proj_context_create();
  PJ* op = proj_create(context, definition.constData());
  // The inverse of "cart" goes from x, y, z to geodetic. It yields radians with longitude in lam
  // and latitude in phi, hence the conversion to degrees and the swapped order in the result.
  const PJ_COORD out = proj_trans(op, PJ_INV, proj_coord(x, y, z, 0));
  proj_destroy(op);
  proj_context_destroy(context);
  return {proj_todeg(out.lpz.phi), proj_todeg(out.lpz.lam), out.lpz.z};
}

class CoordEditBlocTest : public CoordTestWorld {
 protected:
  // Plays one visit to the edit page and waits for its result. The point must already be stored,
  // because stored(id) is dereferenced. Without a height no change event is sent, so the run
  // receives the height that Initialize loaded. Earlier failure texts are cleared, which leaves
  // only those of this save.
  bool save(const QString& id, std::optional<double> height) {
    failures.clear();
    CoordEditBloc bloc(*projects, *stored(id), [this](const QString& t) { failures << t; });
    bloc.add(Initialize{});
    if (height) bloc.add(AntennaHeightChanged{*height});
    return await(PointHeightEdit::run(projects.get(), bloc.point(), bloc.state().antennaHeight,
                                      [this](const QString& t) { failures << t; }));
  }
  CoordPoint withHeight(CoordPoint point, double height) {
    point.deviceHeight = height;
    return point;
  }
  QStringList failures;
};

TEST_F(CoordEditBlocTest, theStateCarriesTheNameTypeAndStoredHeight) {
  CoordPoint point = withHeight(blhPoint("a", 22.6, 114.1, 100.0), 1.5);
  point.type = QStringLiteral("baseStation");
  store(point);
  CoordEditBloc bloc(*projects, *stored("a"), {});
  // The height enters the state with Initialize and not with construction.
  EXPECT_FALSE(bloc.state().antennaHeight);
  bloc.add(Initialize{});
  EXPECT_EQ(bloc.state().antennaHeight, 1.5);
  EXPECT_EQ(bloc.state().typeIndex, 3);
  EXPECT_EQ(bloc.state().name, "a");
  EXPECT_EQ(bloc.initialHeightText(), "1.5");
  store(blhPoint("none", 22.6, 114.1, 1.0));
  // A point stored without a device height starts the field at "0.0".
  EXPECT_EQ(CoordEditBloc(*projects, *stored("none"), {}).initialHeightText(), "0.0");
}

TEST_F(CoordEditBlocTest, aGeodeticPointMovesDownByTheRaisedHeightAndItsFormsFollow) {
  store(withHeight(blhPoint("a", 22.6, 114.1, 100.0), 1.5));
  ASSERT_TRUE(save("a", 2.0));
  const CoordPoint after = *stored("a");
  EXPECT_EQ(after.deviceHeight, 2.0);
  // Raising the antenna from 1.5 to 2.0 lowers the point by 0.5, from 100.0 to 99.5.
  EXPECT_EQ(after.blh->h, 99.5);
  // The other forms are those of the shifted position, not of the old one.
  const auto ecef = cart(csText(), 22.6, 114.1, 99.5);
  EXPECT_NEAR(after.ecef->x, ecef[0], 1e-5);
  EXPECT_NEAR(after.ecef->z, ecef[2], 1e-5);
  const auto enu = TransformationStandIn::compute(csText(), 22.6, 114.1, 99.5, 2);
  EXPECT_NEAR(after.enu->u, (*enu)[2], 1e-5);
  EXPECT_TRUE(failures.isEmpty());
}

TEST_F(CoordEditBlocTest, anEmptiedRowIsZeroAndAnUntouchedOneChangesNoHeight) {
  store(withHeight(blhPoint("a", 22.6, 114.1, 100.0), 1.5));
  ASSERT_TRUE(save("a", std::nullopt));
  EXPECT_EQ(stored("a")->blh->h, 100.0);
  EXPECT_EQ(stored("a")->deviceHeight, 1.5);
  // Going from 1.5 to 0.0 is a change of -1.5, so the point rises from 100.0 to 101.5. Zero is a
  // real height here, unlike the missing one in the first save.
  ASSERT_TRUE(save("a", 0.0));
  EXPECT_EQ(stored("a")->blh->h, 101.5);
  EXPECT_EQ(stored("a")->deviceHeight, 0.0);
}

TEST_F(CoordEditBlocTest, aPlanePointsUpGoesDownByTheDifference) {
  CoordPoint plane;
  plane.id = QStringLiteral("p");
  plane.name = plane.id;
  plane.type = QStringLiteral("input");
  plane.originalCoordSystem = QStringLiteral("ENU");
  plane.enu = EnuCoord{500000.0, 2500000.0, 10.0};
  plane.deviceHeight = 1.0;
  store(plane);
  ASSERT_TRUE(save("p", 1.3));
  const CoordPoint after = *stored("p");
  // 10.0 - (1.3 - 1.0) gives 9.7. The tolerance is needed because 1.3 and 9.7 have no exact binary
  // form.
  EXPECT_NEAR(after.enu->u, 9.7, 1e-12);
  EXPECT_EQ(after.enu->e, 500000.0);
  ASSERT_TRUE(after.blh && after.ecef);
  EXPECT_NEAR(after.blh->h, 9.7, 1e-3);
}

TEST_F(CoordEditBlocTest, anEarthCentredPointMovesAlongTheEllipsoidNormal) {
  const QString cs = csText();
  // A table of places in the project's zone, from the equator to high latitudes: a shift of z
  // alone would be off sideways by d·cos(latitude) at each.
  const std::vector<std::array<double, 3>> places{
      {22.6, 114.1, 50.0}, {-45.0, 110.0, 300.0}, {0.0, 116.0, 0.0}, {70.0, 118.0, 12.0}};
  int n = 0;
  for (const auto& [b, l, h] : places) {
    const QString id = QStringLiteral("e%1").arg(n++);
    const auto xyz = cart(cs, b, l, h);
    CoordPoint point;
    point.id = id;
    point.name = id;
    point.type = QStringLiteral("input");
    point.originalCoordSystem = QStringLiteral("ECEF");
    // Only the earth-centred form is given, so the save needs a geodetic position to know the
    // direction of the normal.
    point.ecef = EcefCoord{xyz[0], xyz[1], xyz[2]};
    point.deviceHeight = 2.0;
    store(point);
    ASSERT_TRUE(save(id, 2.3)) << failures.join(' ').toStdString();
    const CoordPoint after = *stored(id);
    // PROJ's earth-centred position of the same place 0.3 m lower.
    const auto start = geodeticOf(cs, xyz[0], xyz[1], xyz[2]);
    const auto expected = cart(cs, start[0], start[1], start[2] - 0.3);
    EXPECT_NEAR(after.ecef->x, expected[0], 1e-3) << id.toStdString();
    EXPECT_NEAR(after.ecef->y, expected[1], 1e-3) << id.toStdString();
    EXPECT_NEAR(after.ecef->z, expected[2], 1e-3) << id.toStdString();
    EXPECT_EQ(after.deviceHeight, 2.3);
    ASSERT_TRUE(after.blh);
    EXPECT_NEAR(after.blh->h, h - 0.3, 2e-3) << id.toStdString();
  }
}

TEST_F(CoordEditBlocTest, aServiceThatFailsChangesNothingAndTellsOperationFailed) {
  store(withHeight(blhPoint("a", 22.6, 114.1, 100.0), 1.5));
  const CoordPoint before = *stored("a");
  // Switched off only after storing, so the record already has all its forms and the test can see
  // that none of them changed.
  standIn.setComputing(false);
  EXPECT_FALSE(save("a", 2.0));
  const CoordPoint after = *stored("a");
  EXPECT_EQ(after.deviceHeight, 1.5);
  EXPECT_EQ(after.blh->h, 100.0);
  ASSERT_TRUE(after.enu && after.ecef);
  EXPECT_EQ(after.enu->n, before.enu->n);
  EXPECT_EQ(after.ecef->x, before.ecef->x);
  EXPECT_EQ(failures, QStringList{"Operation failed"});
}

TEST_F(CoordEditBlocTest, aPointWithoutItsOriginalFormIsLeftAlone) {
  CoordPoint odd = blhPoint("odd", 22.6, 114.1, 100.0);
  odd.deviceHeight = 1.0;
  store(odd);
  CoordPoint broken = *stored("odd");
  // Stored with its geodetic form first and stripped by an update afterwards, which leaves the
  // name of the original form in the record.
  broken.blh.reset();
  // The record still names BLH as its original form, which it no longer has.
  ASSERT_TRUE(projects->updatePointPosition(broken));
  ASSERT_FALSE(stored("odd")->blh);
  EXPECT_FALSE(await(PointHeightEdit::run(projects.get(), broken, 2.0,
                                          [this](const QString& t) { failures << t; })));
  EXPECT_EQ(failures, QStringList{"Operation failed"});
  EXPECT_EQ(stored("odd")->deviceHeight, 1.0);
}

TEST_F(CoordEditBlocTest, theSaveRunsOnAfterThePageHasGone) {
  store(withHeight(blhPoint("a", 22.6, 114.1, 100.0), 1.5));
  {
    // The inner block destroys the bloc right after save() has started, so the work must not
    // depend on the bloc's lifetime. The new height of 2.5 is 1.0 above the stored 1.5, which
    // takes the point from 100.0 to 99.0.
    CoordEditBloc bloc(*projects, *stored("a"), {});
    bloc.add(AntennaHeightChanged{2.5});
    bloc.save();
  }
  ASSERT_TRUE(veyrun::test::waitUntil([&] { return stored("a")->deviceHeight == 2.5; },
                                      veyrun::test::longWait));
  EXPECT_EQ(stored("a")->blh->h, 99.0);
}

TEST(PointHeightEditTest, theNormalShiftAtThePoleIsVertical) {
  // Latitude and longitude are in degrees, and a positive distance moves outward: 6356752.3 + 1.0
  // = 6356753.3. The cosine of 90 degrees is not exactly zero in floating point, so x gets a
  // tolerance.
  const EcefCoord moved = PointHeightEdit::alongNormal(EcefCoord{0, 0, 6356752.3}, 90, 0, 1.0);
  EXPECT_NEAR(moved.x, 0, 1e-9);
  EXPECT_NEAR(moved.z, 6356753.3, 1e-9);
}

}  // namespace
}  // namespace kavo::test
