// The status band and the floating status window on their real QML files, offscreen, over
// the receiver simulator. Screenshots go to test-artifacts/kavo-status-*.png.
#include <gtest/gtest.h>

#include <QDir>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include "BuildPath.h"
#include "kavo/generated/l10n/S.h"
#include "kavo/ui/status/StatusFloatingWindow.h"
#include "kavo/ui/support/SimulatedReceiver.h"
#include "support/TestTimeout.h"
#include "widgets/UiDimens.h"

namespace kavo::test {
namespace {

using namespace std::chrono_literals;

// Loads the real screens into a window of 375 x 667 and works them with real mouse events. The
// simulated clock and the event loop have to move together, which turn() takes care of.
class StatusScreensTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    veyrun::test::await(l10n::S::load(veyrun::l10n::LocaleId::fromCodes("en")));
  }
  void SetUp() override {
    ASSERT_TRUE(world.connectReceiver());
    dimens.setWindowSize(375, 667);
    // The singletons have to be in the engine before setSource(), because the file's bindings read
    // them while it loads.
    veyrun::UiDimens::provide(*view.rootContext()->engine(), dimens);
    kavo::StatusFloatingWindow::provide(*view.rootContext()->engine(), window);
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(375, 667);
    view.setSource(QUrl::fromLocalFile(
        QDir(QString(VEYRUN_KAVO_STATUS_TEST_QML_DIR)).filePath("StatusScreens.qml")));
    // value(0) gives an empty error when the list is empty, so building the message cannot fail.
    ASSERT_EQ(view.status(), QQuickView::Ready) << view.errors().value(0).toString().toStdString();
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  }
  // Unloads the scene while the objects behind its singletons still exist.
  void TearDown() override { view.setSource({}); }

  // Walks the visual tree, parents before their children. The root must not be null; SetUp stops
  // the test when the file did not load.
  static void collect(QQuickItem* root, std::vector<QQuickItem*>& into) {
    into.push_back(root);
    for (QQuickItem* child : root->childItems()) collect(child, into);
  }
  // Returns every item with this object name in tree order, as repeated cells share one name.
  std::vector<QQuickItem*> named(const QString& name) const {
    std::vector<QQuickItem*> all;
    std::vector<QQuickItem*> out;
    collect(view.rootObject(), all);
    for (QQuickItem* each : all) {
      if (each->objectName() == name) out.push_back(each);
    }
    return out;
  }
  QQuickItem* item(const QString& name) const {
    const auto found = named(name);
    return found.empty() ? nullptr : found.front();
  }
  // Grabs the whole window and cuts the part out of it. The aligned rectangle rounds outwards, so
  // no edge of the part is lost.
  void screenshot(const QString& name, QQuickItem* part = nullptr) {
    const QString folder = QString(VEYRUN_TEST_ARTIFACTS_DIR);
    QDir().mkpath(folder);
    QImage image = view.grabWindow();
    if (part) {
      const QRectF box = part->mapRectToScene(QRectF(0, 0, part->width(), part->height()));
      image = image.copy(box.toAlignedRect());
    }
    ASSERT_TRUE(image.save(QDir(folder).filePath("kavo-status-" + name + ".png")));
  }
  // Real frames need real time: the clock moves on with the event loop's turns.
  bool turn(std::chrono::milliseconds span) {
    // Each step gives the event loop about 1 ms of real time and then moves the clock by 5 ms, so
    // turn(200ms) makes 40 steps.
    for (auto at = std::chrono::milliseconds(0); at < span; at += 5ms) {
      QTest::qWait(1);
      pass(world.clock, 5ms);
    }
    return true;
  }
  // Checks the condition before each step and once more at the end, so it may be called many times
  // and must not change anything. The limit counts simulated time: 2 s is 400 steps.
  template <class Done>
  bool turnUntil(Done done, std::chrono::milliseconds limit = 2s) {
    for (auto at = std::chrono::milliseconds(0); at < limit && !done(); at += 5ms) turn(5ms);
    return done();
  }

  // The order matters: the floating window uses the world's clock and repository, and the view
  // comes last so that it is destroyed before what its scene shows.
  SimulatedReceiver world;
  veyrun::UiDimens dimens;
  StatusFloatingWindow window{world.clock, world.receivers};
  QQuickView view;
};

TEST_F(StatusScreensTest, StatusBandShowsNoDeviceAndSixEmptyCells) {
  QQuickItem* caption = item("statusAreaCaption");
  ASSERT_NE(caption, nullptr);
  EXPECT_EQ(caption->property("text").toString(), "No Device");
  const auto values = named("statusCellValue");
  ASSERT_EQ(values.size(), 6u);
  for (QQuickItem* value : values) {
    EXPECT_EQ(value->property("text").toString(), "--");
    const QFont font = value->property("font").value<QFont>();
    EXPECT_TRUE(font.bold());
    EXPECT_EQ(value->property("minimumPixelSize").toInt(), 10);
    EXPECT_EQ(font.pixelSize(), 16);
  }
  // Row by row: satellites, fix, HDOP over signal, SD card, VDOP; the centre cells have the
  // wider box.
  QQuickItem* satellites = item("statusCellSatellites");
  QQuickItem* fix = item("statusCellFix");
  QQuickItem* vdop = item("statusCellVdop");
  ASSERT_TRUE(satellites && fix && vdop);
  // The satellites cell lies left of the fix cell in the upper row, and the VDOP cell lies in a
  // row below.
  EXPECT_LT(satellites->mapToScene({0, 0}).x(), fix->mapToScene({0, 0}).x());
  EXPECT_LT(satellites->mapToScene({0, 0}).y(), vdop->mapToScene({0, 0}).y());
  EXPECT_GT(fix->width(), satellites->width());
  screenshot("band", item("statusBand"));
}

TEST_F(StatusScreensTest, FloatingWindowShowsOnTheNextFrameAndFollowsTheReceiver) {
  std::vector<bool> reports;
  window.show(false, [&](bool e) { reports.push_back(e); });
  EXPECT_FALSE(window.isShowing());
  // show() only asks for the entry; the scene builds it and draws its first frame while the event
  // loop turns, so both steps are waited for.
  ASSERT_TRUE(turnUntil([&] { return window.isShowing(); }));
  ASSERT_TRUE(turnUntil([&] { return window.initialized(); }));
  EXPECT_EQ(reports, std::vector<bool>{false});
  world.simulator.data().add(
      veyrun::emulator::ReceiverSimulator::sentence(
          "GPGGA,081200.00,3110.4693903,N,12123.2621695,E,4,24,0.6,58.968,M,10.000,M,01,0004") +
      "\r\n");
  world.simulator.sendErrorReport(2048);
  turn(20ms);
  QQuickItem* quality = item("floatingQuality");
  ASSERT_NE(quality, nullptr);
  EXPECT_EQ(item("floatingSatellites")->property("text").toString(), QString::fromUtf8("◉ 24"));
  QQuickItem* floating = item("floatingWindow");
  const double collapsedHeight = floating->height();
  // The error text exists while the window is collapsed but is fully transparent; expanding it
  // fades it in.
  EXPECT_DOUBLE_EQ(item("floatingError")->opacity(), 0.0);
  // At 10 units from the left, 80 % down.
  EXPECT_DOUBLE_EQ(floating->x(), 10 * dimens.w());
  // 0.8 * 667 = 533.6, measured from the top.
  EXPECT_DOUBLE_EQ(floating->y(), 0.8 * 667);
  screenshot("floating-collapsed");

  // A tap expands it in 200 ms.
  QTest::mouseClick(
      &view, Qt::LeftButton, {},
      floating->mapToScene({floating->width() / 2, floating->height() / 2}).toPoint());
  turn(200ms);
  // The tap reaches the window through the event loop, so the animation may start a little late;
  // this waits for the rest of it.
  ASSERT_TRUE(turnUntil([&] { return window.expandValue() == 1.0; }));
  EXPECT_EQ(reports, (std::vector<bool>{false, true}));
  EXPECT_GT(floating->height(), collapsedHeight);
  EXPECT_DOUBLE_EQ(item("floatingError")->opacity(), 1.0);
  EXPECT_EQ(item("floatingError")->property("text").toString(), QString::fromUtf8("⚠ 2048"));
  screenshot("floating-expanded");

  // A drag moves it and the window stays in the overlay.
  const QPoint from = floating->mapToScene({10, 10}).toPoint();
  QTest::mousePress(&view, Qt::LeftButton, {}, from);
  // Moves in five steps of (10, -20) up to (50, -100), where the button is released, so the
  // release itself adds no movement.
  for (int step = 1; step <= 5; ++step) {
    QTest::mouseMove(&view, from + QPoint(step * 10, -step * 20));
  }
  QTest::mouseRelease(&view, Qt::LeftButton, {}, from + QPoint(50, -100));
  turn(20ms);
  EXPECT_NEAR(floating->x(), 10 * dimens.w() + 50, 5);
  // From 533.6 the drag goes up to about 433.6; the 5 units allow for rounding and for what the
  // drag handling takes up.
  EXPECT_NEAR(floating->y(), 0.8 * 667 - 100, 5);
  // Dragging is not a tap.
  EXPECT_EQ(window.expandValue(), 1.0);

  window.remove();
  turn(20ms);
  EXPECT_FALSE(window.isShowing());
  // Removing the entry also takes its item out of the scene, not just out of sight.
  EXPECT_EQ(item("floatingWindow"), nullptr);
}

TEST_F(StatusScreensTest, ResizedWindowIsMeasuredAgainTwoHundredMillisecondsLater) {
  window.show(true, [](bool) {});
  ASSERT_TRUE(turnUntil([&] { return window.initialized(); }));
  EXPECT_TRUE(window.isPortrait());
  // Goes through the real window, so the scene itself has to pass the new size on to the
  // controller.
  view.resize(667, 375);
  // Still short of the 200 ms delay, so the old measurement holds although the view is already
  // wider than high.
  turn(150ms);
  EXPECT_TRUE(window.isPortrait());
  ASSERT_TRUE(turnUntil([&] { return !window.isPortrait(); }));
  EXPECT_EQ(window.screenSize(), QSizeF(667, 375));
}

}  // namespace
}  // namespace kavo::test
