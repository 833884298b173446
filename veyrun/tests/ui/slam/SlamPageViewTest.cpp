// The work page's layers decided from the controller's and the viewer's state, and the header
// on the real controller over the device table.
#include <gtest/gtest.h>

#include "ui/slam/SlamPageView.h"

namespace veyrun {
namespace {

using Inputs = SlamPageView::Inputs;
using Panel = SlamPageView::JobPanel;

// A default Inputs is stand-by and shows nothing; either flag alone is enough to show the view.
TEST(SlamPageViewTest, theWorkingViewStaysAfterAJobUntilTheCloudsAreCleared) {
  EXPECT_FALSE(SlamPageView::showsWorkingView({}));
  EXPECT_TRUE(SlamPageView::showsWorkingView({.isWorking = true}));
  // Once the job ends isWorking is false again, so this flag alone has to keep the view up.
  EXPECT_TRUE(SlamPageView::showsWorkingView({.pushedSinceClear = true}));
}

TEST(SlamPageViewTest, theJobOverlayDimsWhileSavingOrFromOneSecondOfWorkUntilTheCountDownEnds) {
  struct Case {
    const char* name;
    Inputs in;
    bool overlay;
    Panel panel;
    // Minus one means the scanner's data is not ready yet; with isDataReady set, countDownOf gives
    // the countDown as it is.
    int seconds;
  } cases[] = {
      {"stand-by", {}, false, Panel::countDown, -1},
      {"saving", {.isSaving = true, .isDataReady = true}, true, Panel::saving, 0},
      {"saving while working",
       {.isWorking = true, .isSaving = true, .isDataReady = false, .workTime = 0},
       true,
       Panel::saving,
       -1},
      {"working, first second", {.isWorking = true, .workTime = 0}, false, Panel::countDown, -1},
      {"initialising", {.isWorking = true, .workTime = 1}, true, Panel::countDown, -1},
      {"counting down",
       {.isWorking = true, .isDataReady = true, .countDown = 7, .workTime = 5},
       true,
       Panel::countDown,
       7},
      {"count-down over",
       {.isWorking = true, .isDataReady = true, .countDown = 0, .workTime = 15},
       false,
       Panel::none,
       0},
      {"ready but stopped",
       {.isDataReady = true, .countDown = 4, .workTime = 3},
       false,
       Panel::countDown,
       4},
  };
  // Overlay and panel are decided apart. The stopped row yields the count-down panel with 4
  // seconds and still no overlay, so a caller needs showsJobOverlay before it draws the panel.
  // Saving wins over working, even in the first second of work.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SlamPageView::showsJobOverlay(c.in), c.overlay);
    EXPECT_EQ(SlamPageView::panelOf(c.in), c.panel);
    EXPECT_EQ(SlamPageView::countDownOf(c.in), c.seconds);
  }
}

}  // namespace
}  // namespace veyrun
