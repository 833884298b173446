/*
 * Checks the logic behind the map without a window or a server: the projection between positions
 * and world pixels, tile addresses, layer templates by locale, the counting of tile failures, and
 * the choice of points and centre. The projection is measured against PROJ as an independent
 * reference, the rest against fixed expectations. Time matters only to the failure watch, whose
 * pause one test waits out.
 */
#include <cmath>

#include <proj.h>

#include <QNetworkReply>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "kavo/ui/coord/maps/CoordShowPoints.h"
#include "kavo/ui/coord/maps/TileErrorWatch.h"
#include "kavo/ui/coord/maps/TileMath.h"
#include "kavo/ui/coord/maps/TileServer.h"
#include "support/TestTimeout.h"

namespace kavo {
namespace {

// PROJ's EPSG:3857 metres of a position, turned into world pixels of the tile grid.
QPointF projPixel(double latitude, double longitude, double zoom) {
  PJ_CONTEXT* context = proj_context_create();
  PJ* op = proj_create_crs_to_crs(context, "EPSG:4326", "EPSG:3857", nullptr);
  // EPSG:4326 puts latitude first. Normalizing gives an operation that takes longitude first,
  // which is the order passed to proj_coord below; without it the two would be swapped.
  PJ* normalized = proj_normalize_for_visualization(context, op);
  const PJ_COORD out = proj_trans(normalized, PJ_FWD, proj_coord(longitude, latitude, 0, 0));
  proj_destroy(normalized);
  proj_destroy(op);
  proj_context_destroy(context);
  // Metres run from -half to half. They are shifted and divided to 0..1 and scaled to the grid's
  // size, with y turned over because pixels count down from the north. At zoom 3 the grid is 256 *
  // 8 = 2048 pixels, so position (0, 0) lands on (1024, 1024).
  const double half = 20037508.342789244;
  const double size = 256.0 * std::exp2(zoom);
  return {(out.xy.x + half) / (2 * half) * size, (half - out.xy.y) / (2 * half) * size};
}

TEST(TileMathTest, positionsAgreeWithProjsWebMercatorToAHundredthOfAPixel) {
  const std::vector<std::pair<double, double>> places{
      {0, 0},        {22.61667, 114.06667}, {85.05, 179.9}, {-85.05, -180.0},
      {-33.9, 18.4}, {51.5, -0.12},         {60.0, 90.0}};
  for (const double zoom : {3.0, 18.0, 20.0}) {
    for (const auto& [b, l] : places) {
      const QPointF ours = TileMath::worldPixel(b, l, zoom);
      const QPointF proj = projPixel(b, l, zoom);
      EXPECT_NEAR(ours.x(), proj.x(), 0.01) << b << " " << l << " z" << zoom;
      EXPECT_NEAR(ours.y(), proj.y(), 0.01) << b << " " << l << " z" << zoom;
      // The way back yields latitude as x and longitude as y, the reverse of the pixel axes.
      const QPointF back = TileMath::position(ours, zoom);
      EXPECT_NEAR(back.x(), b, 1e-9);
      EXPECT_NEAR(back.y(), l, 1e-9);
    }
  }
}

TEST(TileMathTest, addressesFillTheirPlaceholders) {
  EXPECT_EQ(TileMath::tileAddress("http://h/{z}/{x}/{y}.png", 18, 213460, 114064, {}),
            "http://h/18/213460/114064.png");
  // Tile 5, 1 has to give t6 on every run, so the subdomain must follow from the tile and not from
  // chance.
  const QString withSub =
      TileMath::tileAddress("http://t{s}.h/{z}/{x}/{y}", 3, 5, 1, TileServer::subdomains());
  EXPECT_EQ(withSub, "http://t6.h/3/5/1");
  EXPECT_EQ(TileServer::subdomains().size(), 7);
}

TEST(TileServerTest, theAnnotationLayerFollowsTheLocaleAndImageryDoesNot) {
  // The base ends in a slash, yet the expected addresses hold just one before the path. No locale
  // is set here, which gives the same annotations as English.
  TileServer server(QStringLiteral("http://tiles.invalid/"));
  EXPECT_EQ(server.url(LayerType::mark), "http://tiles.invalid/tiandi/v1/eia_w/{z}/{x}/{y}.png");
  // A tag with a script part has to select the Chinese annotations as well, not just "zh_CN".
  server.setLocale(QStringLiteral("zh_Hans_CN"));
  EXPECT_EQ(server.url(LayerType::mark), "http://tiles.invalid/tiandi/v1/cia_w/{z}/{x}/{y}.png");
  EXPECT_EQ(server.url(LayerType::satellite),
            "http://tiles.invalid/tiandi/v1/img_w/{z}/{x}/{y}.jpg");
  server.setLocale(QStringLiteral("en"));
  EXPECT_EQ(server.url(LayerType::satellite),
            "http://tiles.invalid/tiandi/v1/img_w/{z}/{x}/{y}.jpg");
  EXPECT_TRUE(server.url(LayerType::map).isEmpty());
}

TEST(TileErrorWatchTest, moreThanFiveSocketFailuresWarnOnceAndA404IsNotCounted) {
  EXPECT_TRUE(TileErrorWatch::isSocketFailure(QNetworkReply::ConnectionRefusedError));
  EXPECT_TRUE(TileErrorWatch::isSocketFailure(QNetworkReply::HostNotFoundError));
  EXPECT_TRUE(TileErrorWatch::isSocketFailure(QNetworkReply::TimeoutError));
  EXPECT_TRUE(TileErrorWatch::isSocketFailure(QNetworkReply::RemoteHostClosedError));
  EXPECT_FALSE(TileErrorWatch::isSocketFailure(QNetworkReply::ContentNotFoundError));
  TileErrorWatch watch;
  QSignalSpy warned(&watch, &TileErrorWatch::warn);
  // Twenty is well past the limit, so the silence shows that these are not counted at all.
  for (int i = 0; i < 20; ++i) watch.onTileError(QNetworkReply::ContentNotFoundError);
  EXPECT_EQ(warned.size(), 0);
  for (int i = 0; i < 5; ++i) watch.onTileError(QNetworkReply::ConnectionRefusedError);
  EXPECT_EQ(warned.size(), 0);
  // The sixth failure is the first above five: it warns and sets the count back to 0.
  watch.onTileError(QNetworkReply::ConnectionRefusedError);
  EXPECT_EQ(warned.size(), 1);
  EXPECT_EQ(watch.errorCount(), 0);
  EXPECT_TRUE(watch.warningShown());
  // Failures keep counting while warned, but no second warning within the pause.
  for (int i = 0; i < 10; ++i) watch.onTileError(QNetworkReply::HostNotFoundError);
  EXPECT_EQ(warned.size(), 1);
  EXPECT_EQ(watch.errorCount(), 10);
}

// Once the pause is over, the failures counted during it warn again at the next one.
TEST(TileErrorWatchTest, afterThePauseTheNextFailureWarnsAgain) {
  TileErrorWatch watch;
  QSignalSpy warned(&watch, &TileErrorWatch::warn);
  for (int i = 0; i < 6; ++i) watch.onTileError(QNetworkReply::TimeoutError);
  ASSERT_EQ(warned.size(), 1);
  for (int i = 0; i < 10; ++i) watch.onTileError(QNetworkReply::TimeoutError);
  ASSERT_EQ(warned.size(), 1);
  // The warning state ends by itself once the pause has passed; waiting up to three times its
  // length leaves room for a slow machine.
  ASSERT_TRUE(veyrun::test::waitUntil(
      [&] { return !watch.warningShown(); },
      veyrun::test::scaled(std::chrono::milliseconds(3 * TileErrorWatch::quietMs))));
  // The end of the pause raises no warning of its own, although ten failures are already counted.
  EXPECT_EQ(warned.size(), 1);
  // This eleventh failure finds the count above five and no warning showing, so it warns at once
  // and clears the count.
  watch.onTileError(QNetworkReply::TimeoutError);
  EXPECT_EQ(warned.size(), 2);
  EXPECT_EQ(watch.errorCount(), 0);
  EXPECT_TRUE(watch.warningShown());
}

CoordPoint at(const QString& id, std::optional<BlhCoord> blh) {
  CoordPoint point;
  point.id = id;
  point.blh = blh;
  return point;
}

TEST(CoordShowPointsTest, onlyPointsWithinTheGlobeAreShownAndTheFirstIsTheCentre) {
  const double nan = std::nan("");
  const std::vector<CoordPoint> points{
      at("far", BlhCoord{10, 180.5, 0}),  at("nan", BlhCoord{nan, 10, 0}),
      at("none", std::nullopt),           at("pole", BlhCoord{90, 10, 0}),
      at("west", BlhCoord{-20, -180, 0}), at("nanL", BlhCoord{10, nan, 0})};
  // Latitude 90 and longitude -180 lie on the edge and are kept, while 180.5, a NaN in either
  // coordinate and a missing position drop the point. The order of the rest is kept, which decides
  // the centre.
  const auto shown = CoordShowPoints::shown(points);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].id, "pole");
  EXPECT_EQ(shown[1].id, "west");
  EXPECT_EQ(CoordShowPoints::center(shown), QPointF(90, 10));
  // An empty list gives the default centre, the one the map opens on without points.
  EXPECT_EQ(CoordShowPoints::center({}), QPointF(22.61667, 114.06667));
}

}  // namespace
}  // namespace kavo
