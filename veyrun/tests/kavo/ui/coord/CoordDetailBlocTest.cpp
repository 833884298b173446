/*
 * Checks how the detail page's bloc turns one stored point into a table of titled texts and keeps
 * that point up to date. The table tests hand a CoordPoint straight to rowsOf and compare the
 * texts by position. The others store points through the project repository, send a QueryPoint
 * event and read the bloc's state, waiting where a later change has to travel from the store to
 * the bloc.
 */
#include "kavo/ui/coord/CoordDetailBloc.h"

#include "CoordTestWorld.h"

namespace kavo::test {
namespace {

using veyrun::test::waitUntil;
using namespace coord_detail;

// Keeps only the text column, so the tests address rows by index: 0 name, 1 type, 2 to 4 geodetic,
// 5 to 7 plane, 8 to 10 earth-centred, 11 satellites, 12 device height.
QStringList contents(const QList<QVariantMap>& rows) {
  QStringList out;
  for (const auto& row : rows) out << row.value(QStringLiteral("content")).toString();
  return out;
}

class CoordDetailBlocTest : public CoordTestWorld {};

TEST_F(CoordDetailBlocTest, theThirteenRowsInTheirOrderWithShortestTexts) {
  CoordPoint point;
  point.id = QStringLiteral("d");
  point.name = QStringLiteral("<b>D</b>");
  point.type = QStringLiteral("measuring");
  point.blh = BlhCoord{22.5, 114.0, 12.0};
  point.enu = EnuCoord{500000.0, 2500000.25, 12.0};
  point.ecef = EcefCoord{-2400000.0, 5380000.0, 2430000.5};
  point.solSatellite = 12;
  point.deviceHeight = 1.5;
  point.deviceHeightType = QStringLiteral("antennaHeight");
  const auto rows = CoordDetailBloc::rowsOf(point);
  ASSERT_EQ(rows.size(), 13);
  QStringList titles;
  for (const auto& row : rows) titles << row.value(QStringLiteral("title")).toString();
  EXPECT_EQ(titles, (QStringList{"Name", "Point Type", "Latitude", "Longitude", "Altitude(m)",
                                 "North coordinate", "East coordinates", "Height (m)", "X", "Y",
                                 "Z", "Resolving satellites", "Phase center height"}));
  // Markup in a name stays literal. Whole numbers keep one decimal (114.0), others show only the
  // digits they need (22.5), and north comes before east although EnuCoord starts with east.
  EXPECT_EQ(contents(rows),
            (QStringList{"<b>D</b>", "Measure", "22.5", "114.0", "12.0", "2500000.25", "500000.0",
                         "12.0", "-2400000.0", "5380000.0", "2430000.5", "12", "1.5"}));
  EXPECT_EQ(CoordDetailBloc::columns().size(), 2u);
}

TEST_F(CoordDetailBlocTest, missingFormsAndAnUnknownHeightTypeShowDashes) {
  CoordPoint point;
  point.name = QStringLiteral("n");
  point.type = QStringLiteral("tripod");
  point.blh = BlhCoord{1, 2, 3};
  point.deviceHeight = 1.5;
  // The height itself is set to 1.5, yet row 12 shows dashes, because a value of unknown height
  // type is not displayed.
  point.deviceHeightType = QStringLiteral("unheard-of");
  const QStringList c = contents(CoordDetailBloc::rowsOf(point));
  EXPECT_EQ(c[1], "tripod");
  EXPECT_EQ(c.mid(2, 3), (QStringList{"1.0", "2.0", "3.0"}));
  EXPECT_EQ(c.mid(5, 6), QStringList(6, "--"));
  EXPECT_EQ(c[11], "--");
  EXPECT_EQ(c[12], "--");
  // Without a point the name and type are empty texts, and only the eleven measured rows use
  // dashes.
  const QStringList none = contents(CoordDetailBloc::rowsOf(std::nullopt));
  EXPECT_EQ(none[0], "");
  EXPECT_EQ(none[1], "");
  EXPECT_EQ(none.mid(2), QStringList(11, "--"));
}

TEST_F(CoordDetailBlocTest, theRouteArgumentGivesThePointIdOnlyAsText) {
  EXPECT_EQ(CoordDetailBloc::pointIdOf(QVariantMap{{"pointId", "abc"}}), "abc");
  EXPECT_EQ(CoordDetailBloc::pointIdOf(QVariantMap{}), "");
  EXPECT_EQ(CoordDetailBloc::pointIdOf(QVariantMap{{"pointId", QVariant()}}), "");
  EXPECT_EQ(CoordDetailBloc::pointIdOf(QVariant()), "");
}

TEST_F(CoordDetailBlocTest, followsEveryStoredChangeAndHasNoPointAfterItsDeletion) {
  store(blhPoint("a", 22.6, 114.1, 100.0));
  CoordDetailBloc bloc(*projects, QStringLiteral("a"));
  bloc.add(QueryPoint{QStringLiteral("a")});
  ASSERT_TRUE(bloc.state().point);
  EXPECT_EQ(bloc.state().point->blh->h, 100.0);
  CoordPoint edited = *stored("a");
  edited.deviceHeight = 2.0;
  edited.blh->h = 99.5;
  ASSERT_TRUE(projects->updatePointPosition(edited));
  // The optional is tested before it is read, since the state may hold no point while the wait
  // polls it.
  ASSERT_TRUE(waitUntil([&] { return bloc.state().point && bloc.state().point->blh->h == 99.5; }));
  EXPECT_EQ(bloc.state().point->deviceHeight, 2.0);
  ASSERT_TRUE(projects->deletePoint({*stored("a")}));
  ASSERT_TRUE(waitUntil([&] { return !bloc.state().point; }));
  EXPECT_EQ(contents(CoordDetailBloc::rowsOf(bloc.state().point))[0], "");
}

TEST_F(CoordDetailBlocTest, anUnknownOrHostileIdFindsNothing) {
  store(blhPoint("a", 22.6, 114.1, 100.0));
  // The last id contains quotes and must be compared as plain text, matching no point and leaving
  // "a" stored.
  for (const QString& id : {QString(), QStringLiteral("nope"), QStringLiteral("a' OR '1'='1")}) {
    CoordDetailBloc bloc(*projects, id);
    bloc.add(QueryPoint{id});
    EXPECT_FALSE(bloc.state().point) << id.toStdString();
  }
  EXPECT_TRUE(stored("a"));
}

}  // namespace
}  // namespace kavo::test
