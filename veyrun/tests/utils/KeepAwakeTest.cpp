/*
 * Tests the counting of keep-awake holds and the backend that passes them to the desktop's screen
 * saver. However many holds overlap, the backend sees one inhibit at the first and one release at
 * the last. The first tests use a recording backend; the fixture tests talk over a private D-Bus
 * session to a fake service that hands out cookies.
 */
#include "utils/KeepAwake.h"

#include <gtest/gtest.h>

#include "support/LogLines.h"
#include "support/TempFolders.h"
#include "support/TestTimeout.h"
#include "utils/FakeScreenSaver.h"
#include "utils/PrivateSessionBus.h"
#include "utils/ScreenSaverKeepAwake.h"

namespace veyrun {
namespace {

using Call = RecordingKeepAwake::Call;

TEST(KeepAwake, TheDisplaySleepsOnlyWhenTheLastHolderLetsGo) {
  RecordingKeepAwake backend;
  KeepAwake layer(backend);
  auto download = layer.hold(QStringLiteral("download"));
  auto work = layer.hold(QStringLiteral("work"));
  EXPECT_EQ(backend.calls, std::vector<Call>{Call::inhibit});
  download.reset();
  EXPECT_EQ(backend.calls, std::vector<Call>{Call::inhibit});
  // Moving passes the hold on without a call to the backend, and leaves the source empty.
  auto moved = std::move(work);
  EXPECT_FALSE(work.isHeld());
  moved.reset();
  EXPECT_EQ(backend.calls, (std::vector<Call>{Call::inhibit, Call::release}));
  // A second reset is a no-op; counting it would take the holders below zero and spoil the next
  // inhibit.
  moved.reset();
  EXPECT_EQ(layer.holders(), 0);
  auto again = layer.hold(QStringLiteral("again"));
  EXPECT_EQ(backend.calls, (std::vector<Call>{Call::inhibit, Call::release, Call::inhibit}));
}

TEST(KeepAwake, AHoldThatOutlivesTheLayerIsHarmless) {
  RecordingKeepAwake backend;
  KeepAwakeHold late;
  {
    KeepAwake layer(backend);
    late = layer.hold(QStringLiteral("late"));
  }
  // The layer is already destroyed here. Its end and this reset together must give exactly one
  // release.
  late.reset();
  EXPECT_EQ(backend.calls, (std::vector<Call>{Call::inhibit, Call::release}));
}

class ScreenSaverKeepAwakeTest : public ::testing::Test {
 protected:
  // Where no private bus can be started, the tests are skipped with the reason instead of failing.
  void SetUp() override {
    if (!bus.whyNot().isEmpty()) GTEST_SKIP() << bus.whyNot().toStdString();
  }
  test::TempFolders folders;
  test::PrivateSessionBus bus;
};

TEST_F(ScreenSaverKeepAwakeTest, InhibitsThroughTheSessionScreenSaverAndGivesTheCookieBack) {
  test::FakeScreenSaver saver(bus.connect("saver"));
  ASSERT_TRUE(saver.isRegistered());
  ScreenSaverKeepAwake backend(bus.connect("app"));
  KeepAwake layer(backend);
  auto first = layer.hold(QStringLiteral("download"));
  auto second = layer.hold(QStringLiteral("work"));
  ASSERT_TRUE(test::waitUntil([&] { return saver.held.size() == 1; }));
  first.reset();
  second.reset();
  ASSERT_TRUE(test::waitUntil([&] { return saver.calls.size() == 2; }));
  // The fake raises its counter from 40 before handing it out, so the first cookie is 41. Two
  // holds still cost one Inhibit.
  EXPECT_EQ(saver.calls, (QStringList{"Inhibit", "UnInhibit 41"}));
  EXPECT_TRUE(saver.held.isEmpty());
}

TEST_F(ScreenSaverKeepAwakeTest, ALetGoBeforeTheCookieArrivesStillGivesItBack) {
  test::FakeScreenSaver saver(bus.connect("saver"));
  ScreenSaverKeepAwake backend(bus.connect("app"));
  KeepAwake layer(backend);
  // The event loop has not turned between the hold and its reset, so the cookie must be given back
  // once its reply comes in.
  layer.hold(QStringLiteral("short")).reset();
  ASSERT_TRUE(test::waitUntil([&] { return saver.calls.size() == 2; }));
  EXPECT_TRUE(saver.held.isEmpty());
}

TEST_F(ScreenSaverKeepAwakeTest, WithoutTheServiceItDoesNothingAndSaysSoOnce) {
  ScreenSaverKeepAwake backend(bus.connect("app"));
  KeepAwake layer(backend);
  for (int i = 0; i < 3; ++i) {
    auto hold = layer.hold(QStringLiteral("download"));
    // A condition that is never true simply turns the loop for 200 ms, time for a failed call to
    // be reported in each round.
    test::waitUntil([] { return false; }, std::chrono::milliseconds(200));
  }
  const auto lines = test::logLines(folders.get().appSupport).filter("KeepAwake");
  EXPECT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
}

TEST_F(ScreenSaverKeepAwakeTest, TheAppsLayerUsesTheSessionBus) {
  // This has to precede the backend built without a connection, which then finds the private bus
  // as its session bus.
  bus.exportAsSession();
  test::FakeScreenSaver saver(bus.connect("saver"));
  // As the app's composition makes it.
  ScreenSaverKeepAwake screenSaver;
  KeepAwake layer(screenSaver);
  auto hold = layer.hold(QStringLiteral("download"));
  EXPECT_TRUE(test::waitUntil([&] { return saver.calls == QStringList{"Inhibit"}; }));
  hold.reset();
  EXPECT_TRUE(test::waitUntil([&] { return saver.held.isEmpty(); }));
}

}  // namespace
}  // namespace veyrun
