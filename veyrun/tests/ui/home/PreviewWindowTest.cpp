#include "ui/home/PreviewWindow.h"

#include <gtest/gtest.h>

#include <QWindow>

#include "BuildPath.h"
#include "generated/ravlo/FakeViewer.h"
#include "support/TestTimeout.h"
#include "ui/home/AppWindowOnTop.h"
#include "ui/home/HomeDesktopFixture.h"
#include "ui/home/MainWindowOnTop.h"

namespace veyrun {
namespace {

using testing::FakeViewer;

class PreviewWindowTest : public test::HomeDesktopFixture {
 protected:
  PreviewWindowTest() : HomeDesktopFixture(FAKE_RAVLO_UI_PATH), fake(FAKE_RAVLO_UI_PATH) {
    subscription = window.watchWindowOpened([this](const bool& opened) { seen.append(opened); });
  }

  FakeViewer fake;
  QList<bool> seen;
  Subscription subscription;
};

TEST_F(PreviewWindowTest, IsOpenFromTheRequestUntilTheWindowHasClosed) {
  ASSERT_TRUE(engine.init());
  window.openPreviewWindow();
  EXPECT_TRUE(window.windowOpened());
  EXPECT_EQ(onTop.calls, QList<bool>{true});
  ASSERT_TRUE(test::waitUntil([&] { return !fake.callsOf("apiOpenWindow").isEmpty(); }));
  EXPECT_EQ(fake.threadsOf("apiOpenWindow"), QStringList{"slam_windows"});

  // A second request while open changes nothing.
  window.openPreviewWindow();
  EXPECT_EQ(onTop.calls, QList<bool>{true});

  window.closePreviewWindow();
  ASSERT_TRUE(test::waitUntil([&] { return !window.windowOpened(); }));
  EXPECT_EQ(fake.callsOf("apiOpenWindow").size(), 1);
  // A close the window did not take within the retry interval (a loaded machine) is asked
  // again, by design.
  EXPECT_GE(fake.callsOf("apiCloseWindow").size(), 1);
  EXPECT_EQ(seen, (QList<bool>{true, false}));
}

TEST_F(PreviewWindowTest, ClosingWithoutAWindowAsksNothing) {
  ASSERT_TRUE(engine.init());
  window.closePreviewWindow();
  EXPECT_TRUE(fake.callsOf("apiCloseWindow").isEmpty());
  EXPECT_TRUE(seen.isEmpty());
}

TEST_F(PreviewWindowTest, AWindowThatCannotOpenEndsClosed) {
  // Without init the window thread is not running: the request fails at once.
  window.openPreviewWindow();
  ASSERT_TRUE(test::waitUntil([&] { return !window.windowOpened(); }));
  EXPECT_EQ(seen, (QList<bool>{true, false}));
  EXPECT_TRUE(fake.callsOf("apiOpenWindow").isEmpty());
}

// What production makes stay on top: the app's main window, found when asked for, never a
// hidden window or a dialog of it.
TEST(MainWindowOnTopTest, SetsAndClearsTheFlagOfTheVisibleMainWindowOnly) {
  QWindow hidden;
  QWindow appWindow;
  appWindow.show();
  QWindow dialog;
  dialog.setTransientParent(&appWindow);
  dialog.show();
  MainWindowOnTop onTop;

  onTop.setStaysOnTop(true);
  EXPECT_TRUE(appWindow.flags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_FALSE(hidden.flags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_FALSE(dialog.flags().testFlag(Qt::WindowStaysOnTopHint));
  onTop.setStaysOnTop(false);
  EXPECT_FALSE(appWindow.flags().testFlag(Qt::WindowStaysOnTopHint));
}

TEST(MainWindowOnTopTest, DoesNothingWithoutAVisibleWindow) {
  QWindow hidden;
  MainWindowOnTop().setStaysOnTop(true);
  EXPECT_FALSE(hidden.flags().testFlag(Qt::WindowStaysOnTopHint));
}

}  // namespace
}  // namespace veyrun
