/*
 * Tests the tile map item in a Qt Quick window, with the page's controller supplying layers, zoom
 * limits and centre, against servers on the loopback address. One group of tests follows tiles
 * from the wanted addresses to loaded, failed or aborted requests. Another sends wheel, mouse and
 * touch events to the window and compares the zoom and the position under a pixel before and
 * after. The gesture tests leave the layers unset, so they need no server.
 */
#include "kavo/ui/coord/maps/TileMapItem.h"

#include <algorithm>

#include <QQuickWindow>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

#include "TileServerStandIn.h"
#include "app/Preferences.h"
#include "kavo/ui/coord/maps/CoordShowController.h"
#include "kavo/ui/coord/maps/TileMath.h"
#include "support/TempFolders.h"
#include "support/TestTimeout.h"

namespace kavo::test {
namespace {

using veyrun::test::waitUntil;

CoordPoint at(const QString& name, double b, double l) {
  CoordPoint point;
  point.id = name;
  point.name = name;
  point.blh = BlhCoord{b, l, 0};
  return point;
}

// A port nothing listens on: bound, then closed.
quint16 closedPort() {
  QTcpServer server;
  EXPECT_TRUE(server.listen(QHostAddress::LocalHost, 0));
  // Port 0 above lets the system pick a free port. It has to be read before close, because a
  // server that is not listening reports 0.
  const quint16 port = server.serverPort();
  server.close();
  return port;
}

// The map page's item in a real window, on the page controller's layers and view.
class TileMapItemTest : public ::testing::Test {
 protected:
  // Sets up the item from the controller but leaves out the layer templates. Those come with
  // showLayers, so a test can attach its spies or read the initial state first.
  void open(const QString& base, const std::vector<CoordPoint>& points,
            const QString& locale = QStringLiteral("en")) {
    preferences = std::make_unique<veyrun::Preferences>(folders.path("prefs.ini"));
    // Stored before the controller is built, so the controller finds the address in the
    // preferences from its construction on.
    preferences->setText(tileBaseAddressPreference.key, base);
    controller = std::make_unique<CoordShowController>(points, *preferences, locale);
    window.resize(1194, 834);
    map = new TileMapItem(window.contentItem());
    map->setSize({1194, 834});
    // The limits go in before the zoom, because setZoom clamps to them.
    map->setMinZoom(controller->minZoom());
    map->setMaxZoom(controller->maxZoom());
    map->setMaxNativeZoom(controller->maxNativeZoom());
    map->setLatitude(controller->centerLatitude());
    map->setLongitude(controller->centerLongitude());
    map->setZoom(controller->initialZoom());
    map->setSubdomains(controller->subdomains());
    QObject::connect(map, &TileMapItem::tileError, controller.get(),
                     &CoordShowController::onTileError);
  }
  void showLayers() { map->setLayerTemplates(controller->layerTemplates()); }

  veyrun::test::TempFolders folders;
  std::unique_ptr<veyrun::Preferences> preferences;
  std::unique_ptr<CoordShowController> controller;
  QQuickWindow window;
  // The window's content item is the map's parent and deletes it. Members are destroyed in reverse
  // order, so the window and the map go before the controller that the map's signal is connected
  // to.
  TileMapItem* map = nullptr;
};

TEST_F(TileMapItemTest, theViewsTilesComeFromTheServiceWithOurAgentAndNothingElse) {
  TileServerStandIn server;
  open(server.base(), {at("A", 22.6, 114.1), at("B", 22.61, 114.12)});
  EXPECT_DOUBLE_EQ(map->latitude(), 22.6);
  EXPECT_DOUBLE_EQ(map->zoom(), 18);
  showLayers();
  const QStringList wanted = map->wantedAddresses();
  // The routes are made from the item's own list, so the loaded count can match it only if each
  // wanted tile arrived and could be used.
  for (const QString& address : wanted) server.serve(QUrl(address).path());
  ASSERT_TRUE(
      waitUntil([&] { return map->loadedTiles() == wanted.size(); }, veyrun::test::longWait));
  // Visible tiles and five more rows and columns around, for both layers.
  const QPointF c = TileMath::worldPixel(22.6, 114.1, 18) / 256.0;
  // The 11 is five extra tiles on each side plus one for counting both ends. Half the window is
  // 1194 / 512 = 2.33 tiles wide, and the centre lies at column 214157.08, so columns 214154 to
  // 214159 are visible: 6, or 16 with the margin. The same sum gives 4 visible rows, 14 with the
  // margin, and so 2 * 16 * 14 = 448 tiles.
  const int columns =
      int(std::floor(c.x() + 1194 / 512.0)) - int(std::floor(c.x() - 1194 / 512.0)) + 11;
  const int rows = int(std::floor(c.y() + 834 / 512.0)) - int(std::floor(c.y() - 834 / 512.0)) + 11;
  EXPECT_EQ(wanted.size(), 2 * columns * rows);
  QSet<QString> paths;
  for (const auto& seen : server.requests()) {
    paths.insert(seen.path);
    EXPECT_TRUE(seen.userAgent.contains("chrome")) << seen.userAgent.toStdString();
    EXPECT_TRUE(seen.userAgent.contains("veyrun-tile-map"));
  }
  // A set of paths as large as the wanted list, while every wanted tile has loaded, means no other
  // path was requested.
  EXPECT_EQ(paths.size(), wanted.size());
  const QString first = QUrl(wanted.first()).path();
  // Addresses are listed layer by layer, imagery first and annotations last, which is why the
  // first and last entries stand for the two layers.
  EXPECT_TRUE(first.startsWith("/tiandi/v1/img_w/18/")) << first.toStdString();
  EXPECT_TRUE(QUrl(wanted.last()).path().startsWith("/tiandi/v1/eia_w/18/"));
  EXPECT_TRUE(QUrl(wanted.last()).path().endsWith(".png"));
  // Nothing but the tile's place travels: no query, no credential.
  for (const QString& address : wanted) EXPECT_TRUE(QUrl(address).query().isEmpty());
  EXPECT_EQ(controller->markers().size(), 2);
}

TEST_F(TileMapItemTest, beyondTheNativeZoomTheTilesOfZoom18AreScaledUp) {
  TileServerStandIn server;
  open(server.base(), {});
  map->setZoom(20);
  // Two levels past the native zoom, a tile of 256 pixels has to cover 256 * 2^2 = 1024 pixels on
  // each side.
  EXPECT_EQ(map->tileZoom(), 18);
  map->setZoom(25);
  EXPECT_DOUBLE_EQ(map->zoom(), 20);
  map->setZoom(1);
  EXPECT_DOUBLE_EQ(map->zoom(), 3);
  // Without points the controller falls back to its default centre.
  EXPECT_DOUBLE_EQ(controller->centerLatitude(), 22.61667);
  EXPECT_DOUBLE_EQ(controller->centerLongitude(), 114.06667);
}

TEST_F(TileMapItemTest, aChineseLocaleTakesTheChineseAnnotations) {
  open(QStringLiteral("http://127.0.0.1:9"), {}, QStringLiteral("zh_CN"));
  EXPECT_EQ(controller->layerTemplates(),
            (QStringList{"http://127.0.0.1:9/tiandi/v1/img_w/{z}/{x}/{y}.jpg",
                         "http://127.0.0.1:9/tiandi/v1/cia_w/{z}/{x}/{y}.png"}));
}

TEST_F(TileMapItemTest, aServiceThatCannotBeReachedWarnsOnceAndA404NeverDoes) {
  open(QStringLiteral("http://127.0.0.1:%1").arg(closedPort()), {});
  QSignalSpy warnings(controller.get(), &CoordShowController::warning);
  showLayers();
  ASSERT_TRUE(waitUntil([&] { return warnings.size() >= 1; }, veyrun::test::longWait));
  EXPECT_EQ(warnings.first().at(0).toString(), "Exception connecting to tile server");
  // Many more tiles are wanted than it takes to warn once, so this gives the remaining failures
  // time to arrive and prove that they add no second warning.
  QTest::qWait(300);
  EXPECT_EQ(warnings.size(), 1);
  EXPECT_EQ(map->loadedTiles(), 0);
}

TEST_F(TileMapItemTest, missingTilesAreNotCountedAsAnUnreachableService) {
  TileServerStandIn server;  // serves nothing: every tile is a 404
  open(server.base(), {});
  QSignalSpy warnings(controller.get(), &CoordShowController::warning);
  QSignalSpy failed(map, &TileMapItem::tileError);
  showLayers();
  const auto wanted = map->wantedAddresses().size();
  // The count has to equal the wanted tiles exactly: each missing tile reports its failure once.
  ASSERT_TRUE(waitUntil([&] { return failed.size() == wanted; }, veyrun::test::longWait));
  EXPECT_EQ(failed.first().at(0).toInt(), int(QNetworkReply::ContentNotFoundError));
  EXPECT_EQ(warnings.size(), 0);
}

TEST_F(TileMapItemTest, theWheelZoomsAroundThePointerWithinItsBounds) {
  open(QStringLiteral("http://127.0.0.1:9"), {});
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const QPointF pointer(300, 200);
  // toPosition returns latitude as x and longitude as y.
  const QPointF held = map->toPosition(pointer);
  // A delta of 120 is one wheel notch. Ten of them run into the upper bound, so the position under
  // the pointer is also checked across steps that the bound cuts short.
  for (int i = 0; i < 10; ++i) {
    QWheelEvent wheel(pointer, window.mapToGlobal(pointer), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&window, &wheel);
  }
  EXPECT_DOUBLE_EQ(map->zoom(), 20);
  const QPointF after = map->toPosition(pointer);
  EXPECT_NEAR(after.x(), held.x(), 1e-7);
  EXPECT_NEAR(after.y(), held.y(), 1e-7);
  for (int i = 0; i < 60; ++i) {
    QWheelEvent wheel(pointer, window.mapToGlobal(pointer), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&window, &wheel);
  }
  EXPECT_DOUBLE_EQ(map->zoom(), 3);
}

TEST_F(TileMapItemTest, aDragMovesTheMapAndADoubleTapZoomsIn) {
  open(QStringLiteral("http://127.0.0.1:9"), {});
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const QPointF before = map->toPosition({600, 400});
  QTest::mousePress(&window, Qt::LeftButton, {}, QPoint(600, 400));
  QTest::mouseMove(&window, QPoint(650, 400), 20);
  QTest::mouseMove(&window, QPoint(700, 400), 200);
  QTest::mouseRelease(&window, Qt::LeftButton, {}, QPoint(700, 400), 200);
  // What was under (600, 400) is now under (700, 400).
  const QPointF moved = map->toPosition({700, 400});
  EXPECT_NEAR(moved.y(), before.y(), 1e-6);
  EXPECT_NEAR(moved.x(), before.x(), 1e-6);
  QTest::mouseDClick(&window, Qt::LeftButton, {}, QPoint(600, 400));
  // One level above the initial 18, so the drag before it must not have changed the zoom.
  EXPECT_DOUBLE_EQ(map->zoom(), 19);
}

TEST_F(TileMapItemTest, aPinchZoomsWithinTheBoundsAndATwistDoesNotRotate) {
  open(QStringLiteral("http://127.0.0.1:9"), {});
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QPointingDevice* touch = QTest::createTouchDevice();
  // Each touchEvent statement sends its points together when its temporary object is destroyed, so
  // both fingers move in one event. The spread grows from 200 to 400 pixels, a factor of 2 and so
  // one level: 18 becomes 19.
  QTest::touchEvent(&window, touch).press(0, {500, 400}).press(1, {700, 400});
  QTest::touchEvent(&window, touch).move(0, {400, 400}).move(1, {800, 400});
  QTest::qWait(50);
  EXPECT_NEAR(map->zoom(), 19, 1e-9);
  // Turning the fingers about their middle at the same spread changes nothing.
  QTest::touchEvent(&window, touch).move(0, {600, 200}).move(1, {600, 600});
  QTest::qWait(50);
  EXPECT_NEAR(map->zoom(), 19, 1e-9);
  // A spread of 1190 against the initial 200 would add log2(5.95) = 2.57 levels and reach 20.57,
  // so the upper bound of 20 has to cut it off.
  QTest::touchEvent(&window, touch).move(0, {0, 400}).move(1, {1190, 400});
  QTest::qWait(50);
  EXPECT_DOUBLE_EQ(map->zoom(), 20);
  QTest::touchEvent(&window, touch).release(0, {0, 400}).release(1, {1190, 400});
}

// The page going while tiles are out aborts their requests: the server sees every connection
// closed, and the aborts count as no tile failure.
TEST_F(TileMapItemTest, thePageGoingWithTilesOutClosesTheirRequestsWithoutAFailure) {
  QTcpServer silent;  // accepts and never answers
  ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
  // The sockets are children of the server, so these pointers stay usable until the end of the
  // test, even after the connections close.
  std::vector<QTcpSocket*> accepted;
  QObject::connect(&silent, &QTcpServer::newConnection, [&] {
    while (QTcpSocket* socket = silent.nextPendingConnection()) accepted.push_back(socket);
  });
  open(QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort()), {});
  QSignalSpy failures(map, &TileMapItem::tileError);
  showLayers();
  ASSERT_TRUE(waitUntil([&] { return !accepted.empty(); }, veyrun::test::longWait));
  // Nothing may have failed yet; otherwise the zero counts at the end would say nothing about the
  // aborts.
  ASSERT_TRUE(controller->errorWatch().errorCount() == 0 && failures.isEmpty());
  // Deleted by hand, ahead of the window, while the controller stays alive to count whatever
  // failures the teardown might report.
  delete map;
  map = nullptr;
  EXPECT_TRUE(failures.isEmpty());
  EXPECT_TRUE(waitUntil(
      [&] {
        return std::all_of(accepted.begin(), accepted.end(), [](const QTcpSocket* socket) {
          return socket->state() == QAbstractSocket::UnconnectedState;
        });
      },
      veyrun::test::longWait));
  // Read after the wait above has run the event loop, so an error delivered late would have been
  // counted by now.
  EXPECT_EQ(controller->errorWatch().errorCount(), 0);
  EXPECT_FALSE(controller->errorWatch().warningShown());
}

}  // namespace
}  // namespace kavo::test
