/*
 * Checks the controllers that turn receiver sentences and error reports into status texts, and the
 * floating window's state machine, without any QML. Sentences go in through the simulator and are
 * settled before the controllers are read. The floating window runs on the same world's clock, and
 * the tests make the calls an overlay would make: show, then mounted with the entry's id, then the
 * first frame with its size. Until those calls have come in that order the window is not showing
 * or not measured.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "kavo/generated/l10n/S.h"
#include "kavo/ui/coord/GpsStateExt.h"
#include "kavo/ui/status/KavoStatusController.h"
#include "kavo/ui/status/NtripStatusController.h"
#include "kavo/ui/status/StatusFloatingWindow.h"
#include "kavo/ui/support/SimulatedReceiver.h"
#include "support/TestTimeout.h"

namespace kavo::test {
namespace {

using namespace std::chrono_literals;

class StatusControllersTest : public ::testing::Test {
 protected:
  // The expected texts such as "Account Error" are the English ones, so the language is loaded
  // once before the first test of the suite.
  static void SetUpTestSuite() {
    veyrun::test::await(l10n::S::load(veyrun::l10n::LocaleId::fromCodes("en")));
  }
  // A fatal failure here makes gtest skip the test body, so no test runs without a connected
  // receiver.
  void SetUp() override { ASSERT_TRUE(world.connectReceiver()); }

  // Both fields are strings so that a test can also send one that is not a number. The rest of the
  // sentence stays the same from call to call.
  void gga(const QString& quality, const QString& sats) {
    const QString body = QStringLiteral(
                             "GPGGA,081200.00,3110.4693903,N,12123.2621695,E,%1,%2,0.6,58.968,M,"
                             "10.000,M,01,0004")
                             .arg(quality, sats);
    world.simulator.data().add(veyrun::emulator::ReceiverSimulator::sentence(body) + "\r\n");
    world.settle();
  }
  void errorReport(qulonglong code) {
    world.simulator.sendErrorReport(code);
    world.settle();
  }

  SimulatedReceiver world;
};

// One error code with the two flags and the text it must give; the name becomes the suffix of the
// test's name.
struct ErrorBitsCase {
  const char* name;
  qulonglong code;
  bool account;
  bool login;
  const char* text;
};

class NtripStatusBitsTest : public StatusControllersTest,
                            public ::testing::WithParamInterface<ErrorBitsCase> {};

TEST_P(NtripStatusBitsTest, ErrorReportSetsBothFlagsFromBitsElevenAndTwelve) {
  NtripStatusController status(world.receivers);
  errorReport(GetParam().code);
  // After a report the flags hold a value even for code 0: false means known to be clear, while an
  // empty optional means that no report has come yet.
  ASSERT_TRUE(status.corsAccountError().has_value()) << GetParam().name;
  ASSERT_TRUE(status.corsLoginError().has_value());
  EXPECT_EQ(*status.corsAccountError(), GetParam().account) << GetParam().name;
  EXPECT_EQ(*status.corsLoginError(), GetParam().login) << GetParam().name;
  EXPECT_EQ(status.statusText(), QString::fromLatin1(GetParam().text)) << GetParam().name;
  EXPECT_EQ(status.hasError(), GetParam().account || GetParam().login);
}

// Bits count from 0, so 2048 is bit 11 and 4096 is bit 12. The code 64 | 1024 | 8192 sets bits 6,
// 10 and 13, which includes the direct neighbours on both sides and must raise neither flag. With
// both flags set the account error's text wins.
INSTANTIATE_TEST_SUITE_P(
    Bits, NtripStatusBitsTest,
    ::testing::Values(ErrorBitsCase{"clear", 0, false, false, "--"},
                      ErrorBitsCase{"otherBitsOnly", 64 | 1024 | 8192, false, false, "--"},
                      ErrorBitsCase{"bit11", 2048, true, false, "Account Error"},
                      ErrorBitsCase{"bit12", 4096, false, true, "Login Error"},
                      ErrorBitsCase{"both", 2048 | 4096, true, true, "Account Error"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StatusControllersTest, NtripFlagsStayNoneUntilTheFirstErrorReportAndIgnoreFixes) {
  NtripStatusController status(world.receivers);
  QSignalSpy changes(&status, &NtripStatusController::changed);
  gga("4", "24");
  EXPECT_FALSE(status.corsAccountError().has_value());
  EXPECT_FALSE(status.corsLoginError().has_value());
  EXPECT_EQ(status.statusText(), "--");
  EXPECT_EQ(changes.count(), 0);

  errorReport(2048);
  EXPECT_EQ(changes.count(), 1);
  // A fix after the error report keeps the flags.
  gga("1", "7");
  EXPECT_EQ(status.corsAccountError(), true);
  EXPECT_EQ(changes.count(), 1);
  // The same bits again are no change; clearing them is.
  errorReport(2048);
  EXPECT_EQ(changes.count(), 1);
  errorReport(0);
  EXPECT_EQ(status.corsAccountError(), false);
  EXPECT_EQ(changes.count(), 2);
}

// After close() the last state stays: the report with code 0 would otherwise clear the login flag.
TEST_F(StatusControllersTest, ClosedNtripControllerChangesNoMore) {
  NtripStatusController status(world.receivers);
  errorReport(4096);
  status.close();
  errorReport(0);
  EXPECT_EQ(status.corsLoginError(), true);
}

TEST_F(StatusControllersTest, StatusControllerShowsFixSatellitesAndErrorCode) {
  KavoStatusController status(world.receivers);
  EXPECT_EQ(status.qualityText(), "--");
  EXPECT_EQ(status.satellitesText(), "--");
  EXPECT_EQ(status.errorText(), "--");
  gga("4", "24");
  EXPECT_EQ(status.qualityText(), GpsStateExt::displayName(GpsState::fixedSolution));
  EXPECT_EQ(status.satellitesText(), "24");
  // Code 0 means no error and shows the same dashes as before any report.
  errorReport(0);
  EXPECT_EQ(status.errorText(), "--");
  // 6144 is 2048 + 4096; this controller shows the whole code as a decimal number and does not
  // split it into flags.
  errorReport(6144);
  EXPECT_EQ(status.errorText(), "6144");
  // A satellite field that is not a number is unknown again.
  gga("1", "x");
  EXPECT_EQ(status.satellitesText(), "--");
  EXPECT_EQ(status.qualityText(), GpsStateExt::displayName(GpsState::single));
}

// The floating window on the stepped clock, with the overlay's calls made by the test.
class FloatingWindowTest : public StatusControllersTest {
 protected:
  // Stands in for the overlay: it builds the current entry, then reports a first frame of 400 x
  // 800 with a scale of 2.
  void build() {
    window.mounted(window.entryId());
    window.firstFrameDrawn(400, 800, 2);
  }
  // Declared before the window, so the list still exists while the window is being destroyed.
  std::vector<bool> reports;
  StatusFloatingWindow window{world.clock, world.receivers};
  std::function<void(bool)> record = [this](bool expanded) { reports.push_back(expanded); };
};

TEST_F(FloatingWindowTest, IsShowingOnlyOnceTheOverlayBuiltTheEntryAndUntilRemove) {
  EXPECT_FALSE(window.isShowing());
  window.remove();  // without a show: nothing
  EXPECT_FALSE(window.entryActive());
  window.show(true, record);
  EXPECT_TRUE(window.entryActive());
  EXPECT_FALSE(window.isShowing());
  // An entry not yet built is not taken out.
  window.remove();
  EXPECT_TRUE(window.entryActive());
  window.mounted(window.entryId());
  EXPECT_TRUE(window.isShowing());
  window.remove();
  EXPECT_FALSE(window.isShowing());
  EXPECT_FALSE(window.entryActive());
  window.remove();
  EXPECT_FALSE(window.isShowing());
  // A stale build call of the removed entry does nothing.
  window.mounted(window.entryId());
  EXPECT_FALSE(window.isShowing());
}

// The second round calls show() while the first round's window is still built, so it also covers a
// replaced window. Half a second is longer than the 200 ms animation, so a second report would
// have come by then.
TEST_F(FloatingWindowTest, StartReportsItsExpandStateOnce) {
  for (const bool expanded : {false, true}) {
    reports.clear();
    window.show(expanded, record);
    build();
    pass(world.clock, 500ms);
    EXPECT_EQ(reports, std::vector<bool>{expanded});
    EXPECT_EQ(window.expandValue(), expanded ? 1.0 : 0.0);
  }
}

// Each show() gives the entry a new id, and mounted() counts only for the current one. The first
// window's callback hears nothing of the second window's state.
TEST_F(FloatingWindowTest, ShowWhileBuiltReplacesTheWindow) {
  window.show(true, record);
  build();
  const int first = window.entryId();
  std::vector<bool> second;
  window.show(false, [&](bool e) { second.push_back(e); });
  EXPECT_NE(window.entryId(), first);
  EXPECT_FALSE(window.isShowing());
  window.mounted(first);  // the old entry's late call
  EXPECT_FALSE(window.isShowing());
  build();
  EXPECT_TRUE(window.isShowing());
  EXPECT_EQ(reports, std::vector<bool>{true});
  EXPECT_EQ(second, std::vector<bool>{false});
}

TEST_F(FloatingWindowTest, TapCollapsesAndExpandsInTwoHundredMilliseconds) {
  window.show(true, record);
  build();
  reports.clear();
  window.toggle();
  pass(world.clock, 100ms);
  EXPECT_GT(window.expandValue(), 0.0);
  EXPECT_LT(window.expandValue(), 1.0);
  // The new state is reported when the animation ends, not at the tap.
  EXPECT_TRUE(reports.empty());
  pass(world.clock, 100ms);
  EXPECT_EQ(window.expandValue(), 0.0);
  EXPECT_EQ(reports, std::vector<bool>{false});
  window.toggle();
  pass(world.clock, 199ms);
  EXPECT_EQ(reports, std::vector<bool>{false});
  pass(world.clock, 1ms);
  EXPECT_EQ(reports, (std::vector<bool>{false, true}));
  // A tap while collapsing turns it back from where it is.
  window.toggle();
  // The collapse has run 60 of its 200 ms, so 60 ms back are enough to reach 1.0 again. It never
  // reached the collapsed state, so no false is reported, only another true at the end.
  pass(world.clock, 60ms);
  window.toggle();
  pass(world.clock, 60ms);
  EXPECT_EQ(window.expandValue(), 1.0);
  EXPECT_EQ(reports, (std::vector<bool>{false, true, true}));
}

TEST_F(FloatingWindowTest, ResizeMeasuresTwoHundredMillisecondsLaterOnceDrawn) {
  window.show(true, record);
  window.mounted(window.entryId());
  // Before the first frame nothing is measured.
  window.resized(900, 500);
  // Longer than the 200 ms delay, so a measurement started by the early resize would have shown by
  // now.
  pass(world.clock, 300ms);
  EXPECT_FALSE(window.initialized());
  EXPECT_EQ(window.screenSize(), QSizeF(0, 0));
  window.firstFrameDrawn(400, 800, 2);
  EXPECT_TRUE(window.isPortrait());
  // The start position is 10 units from the left and 80 % down: 10 * 2 = 20 and 0.8 * 800 = 640.
  // After the resize to 900 x 500 it is 0.8 * 500 = 400 down.
  EXPECT_EQ(window.position(), QPointF(20, 640));
  window.resized(900, 500);
  pass(world.clock, 199ms);
  EXPECT_EQ(window.screenSize(), QSizeF(400, 800));
  pass(world.clock, 1ms);
  EXPECT_EQ(window.screenSize(), QSizeF(900, 500));
  EXPECT_FALSE(window.isPortrait());
  EXPECT_EQ(window.position(), QPointF(20, 400));
}

TEST_F(FloatingWindowTest, DragStaysInsideTheWindowWithOnePositionPerOrientation) {
  window.show(true, record);
  build();
  // The last two arguments are the window's own size, which sets the limits: 400 - 120 = 280
  // across and 800 - 80 = 720 down. Here x goes from 20 to -80 and is held at 0, while y goes from
  // 640 to 690 and is within the limit.
  window.dragBy(-100, 50, 120, 80);
  EXPECT_EQ(window.position(), QPointF(0, 690));
  window.dragBy(1000, 1000, 120, 80);
  EXPECT_EQ(window.position(), QPointF(280, 720));
  window.resized(900, 500);
  pass(world.clock, 200ms);
  // Landscape starts from its own default and not from the dragged portrait position.
  EXPECT_EQ(window.position(), QPointF(20, 400));
  window.dragBy(30, -30, 120, 80);
  EXPECT_EQ(window.position(), QPointF(50, 370));
  window.resized(400, 800);
  pass(world.clock, 200ms);
  // Back in portrait the window returns to where it was last dragged there; the landscape drag to
  // (50, 370) has not touched it.
  EXPECT_EQ(window.position(), QPointF(280, 720));
}

}  // namespace
}  // namespace kavo::test
