/*
 * Checks the button that switches the viewer's colour mode, with the engine running on a fake
 * viewer library. A test scripts the mode the library reports, builds the button, which reads that
 * mode as it is constructed, and then looks at the calls the fake recorded. Reading the mode must
 * not set it, and a choice must reach the library once and be announced once.
 */
#include "ui/slam/RenderModeButtonController.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>

#include "BuildPath.h"
#include "app/Preferences.h"
#include "generated/ravlo/CloudEnginManager.h"
#include "generated/ravlo/FakeViewer.h"

namespace veyrun {
namespace {

class RenderModeButtonControllerTest : public ::testing::Test {
 protected:
  RenderModeButtonControllerTest()
      : fake(FAKE_RAVLO_UI_PATH),
        preferences(dir.filePath("settings.ini")),
        engine({.libraryPath = FAKE_RAVLO_UI_PATH, .cacheFolder = dir.filePath("cache")},
               preferences) {}

  // The folder comes first because the settings file and the cache lie in it; the engine comes
  // last because it takes the preferences.
  QTemporaryDir dir;
  testing::FakeViewer fake;
  Preferences preferences;
  CloudEnginManager engine;
};

// `viewerMode` is the raw number the library reports; `index` and `title` are what the button
// should make of it.
struct StartRow {
  const char* name;
  std::int64_t viewerMode;
  int index;
  const char* title;
};

class RenderModeButtonStartTest : public RenderModeButtonControllerTest,
                                  public ::testing::WithParamInterface<StartRow> {};

TEST_P(RenderModeButtonStartTest, startsAtTheViewersColourMode) {
  // Scripted before the button is built, since the button takes its starting mode in its
  // constructor.
  fake.script("colorMode", GetParam().viewerMode);
  const RenderModeButtonController button(engine);
  EXPECT_EQ(button.currentIndex(), GetParam().index);
  EXPECT_EQ(button.currentTitle(), GetParam().title);
  EXPECT_EQ(button.titles(), (QStringList{"True Color", "Elevation", "Intensity"}));
  EXPECT_TRUE(fake.callsOf("apiSetColorMode").isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Rows, RenderModeButtonStartTest,
                         ::testing::Values(StartRow{"trueColor", 0, 0, "True Color"},
                                           StartRow{"elevation", 1, 1, "Elevation"},
                                           StartRow{"intensity", 2, 2, "Intensity"},
                                           // A value the app does not know is not shown as a mode.
                                           StartRow{"unknownValue", 9, 0, "True Color"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RenderModeButtonControllerTest, choosingAModeSetsItOnTheViewer) {
  fake.script("colorMode", 0);
  RenderModeButtonController button(engine);
  QSignalSpy changed(&button, &RenderModeButtonController::changed);
  button.choose(2);
  // The position in the list is also the number sent: choosing index 2 sends mode 2.
  EXPECT_EQ(fake.callsOf("apiSetColorMode"), QStringList{"apiSetColorMode 2"});
  EXPECT_EQ(button.currentIndex(), 2);
  EXPECT_EQ(button.current(), ColorMode::Intensity);
  EXPECT_EQ(changed.count(), 1);
  // The viewer agrees with what the button shows.
  EXPECT_EQ(engine.getColorMode().value(), ColorMode::Intensity);
}

TEST_F(RenderModeButtonControllerTest, anIndexOffTheListSendsNothing) {
  RenderModeButtonController button(engine);
  // The list has three titles, so -1 and 3 are the nearest indexes outside its range of 0 to 2.
  for (int index : {-1, 3}) button.choose(index);
  EXPECT_TRUE(fake.callsOf("apiSetColorMode").isEmpty());
  EXPECT_EQ(button.currentIndex(), 0);
}

}  // namespace
}  // namespace veyrun
