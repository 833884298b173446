/*
 * Runs the view panel's controller on an engine that loads a fake viewer library. Values scripted
 * in the fake come in through onInit or initValue, and the setters go out again as export calls
 * the fake records. Two derived fixtures change only the library path, one to a missing library
 * and one to a library without the point size export, to show that the panel keeps its values
 * where the viewer gives none.
 */
#include "ui/slam/SlamViewControlPanelController.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>

#include "BuildPath.h"
#include "app/Preferences.h"
#include "generated/ravlo/CloudEnginManager.h"
#include "generated/ravlo/FakeViewer.h"
#include "ui/slam/ColorModeExt.h"

namespace veyrun {
namespace {

using testing::FakeViewer;

class SlamViewControlPanelControllerTest : public ::testing::Test {
 protected:
  // The library path reaches only the engine; the fake itself is always opened on the full
  // library.
  explicit SlamViewControlPanelControllerTest(const QString& library = FAKE_RAVLO_UI_PATH)
      : fake(FAKE_RAVLO_UI_PATH),
        preferences(dir.filePath("settings.ini")),
        engine({.libraryPath = library, .cacheFolder = dir.filePath("cache")}, preferences),
        controller(engine) {}

  // Members are built in this order and destroyed in reverse: the folder before the preferences
  // and the cache inside it, the engine before the controller that refers to it.
  QTemporaryDir dir;
  FakeViewer fake;
  Preferences preferences;
  CloudEnginManager engine;
  SlamViewControlPanelController controller;
};

TEST_F(SlamViewControlPanelControllerTest, ShowsDefaultsUntilTheViewerIsRead) {
  EXPECT_EQ(controller.pointSize(), 3.0);
  EXPECT_FALSE(controller.isXray());
  EXPECT_EQ(controller.modelResolution(), 0.3);
}

TEST_F(SlamViewControlPanelControllerTest, OnInitReadsTheViewersValues) {
  fake.script("renderMode", 1);
  // The fake takes thousandths, so 20 stands for 0.02. The value comes back in float precision,
  // hence the float comparison below.
  fake.script("searchResolutionMilli", 20);
  QSignalSpy xray(&controller, &SlamViewControlPanelController::isXrayChanged);
  controller.onInit();
  EXPECT_TRUE(controller.isXray());
  EXPECT_FLOAT_EQ(controller.modelResolution(), 0.02f);
  EXPECT_EQ(controller.pointSize(), 3.0);
  EXPECT_EQ(xray.count(), 1);
}

TEST_F(SlamViewControlPanelControllerTest, XrayButtonTogglesTheViewersRenderMode) {
  fake.script("renderMode", 1);
  controller.onInit();
  // The call takes no mode but flips the current one. Starting from the scripted mode 1, which
  // reads as X-ray, it sends 0 and then 1.
  controller.setRenderMode();
  EXPECT_FALSE(controller.isXray());
  controller.setRenderMode();
  EXPECT_TRUE(controller.isXray());
  EXPECT_EQ(fake.callsOf("apiSetRenderMode"),
            (QStringList{"apiSetRenderMode 0", "apiSetRenderMode 1"}));
}

TEST_F(SlamViewControlPanelControllerTest, TitlesShowTheViewersValueAndHandlesStayInRange) {
  struct Row {
    int searchMilli;
    const char* title;
    double handle;
  };
  // The title shows what the viewer really uses, while the handle is held within 0.02 to 0.3: a
  // value of 0.50 keeps its title but puts the handle at 0.3, and 0.01 puts it at 0.02.
  for (const Row& row : {Row{20, "Resolution (0.02)", 0.02}, Row{250, "Resolution (0.25)", 0.25},
                         Row{500, "Resolution (0.50)", 0.3}, Row{10, "Resolution (0.01)", 0.02}}) {
    fake.script("searchResolutionMilli", row.searchMilli);
    controller.initValue();
    EXPECT_EQ(controller.resolutionTitle(), row.title) << row.searchMilli;
    EXPECT_DOUBLE_EQ(controller.resolutionSliderValue(), row.handle) << row.searchMilli;
  }
  EXPECT_EQ(controller.pointSizeTitle(), "Point size (3.00)");
  controller.setPointSize(1);
  EXPECT_EQ(controller.pointSizeTitle(), "Point size (1.00)");
  // The text begins with a blank so that it can follow a name directly.
  EXPECT_EQ(SlamViewControlPanelController::bracketedValue(0.3), " (0.30)");
}

TEST_F(SlamViewControlPanelControllerTest, SlidersWriteStraightToTheViewer) {
  controller.setModelResolutions(0.02);
  controller.setPointSize(1.0);
  EXPECT_EQ(controller.modelResolution(), 0.02);
  EXPECT_EQ(controller.pointSize(), 1.0);
  EXPECT_EQ(fake.callsOf("apiSetCloudResolutions"), QStringList{"apiSetCloudResolutions 2 0.02"});
  EXPECT_EQ(fake.callsOf("apiSetPointSize"), QStringList{"apiSetPointSize 1"});
}

class SlamViewControlPanelWithoutViewerTest : public SlamViewControlPanelControllerTest {
 protected:
  SlamViewControlPanelWithoutViewerTest()
      : SlamViewControlPanelControllerTest("/nonexistent-veyrun-viewer/libravlo-ui.so") {}
};

TEST_F(SlamViewControlPanelWithoutViewerTest, KeepsItsValuesWhenTheLibraryIsMissing) {
  controller.onInit();
  controller.setRenderMode();
  controller.setPointSize(4.0);
  // The 4.0 just set is not kept, so the panel does not show a size that no viewer took.
  EXPECT_EQ(controller.pointSize(), 3.0);
  EXPECT_FALSE(controller.isXray());
  EXPECT_EQ(controller.modelResolution(), 0.3);
}

class SlamViewControlPanelPartialTest : public SlamViewControlPanelControllerTest {
 protected:
  SlamViewControlPanelPartialTest()
      : SlamViewControlPanelControllerTest(FAKE_RAVLO_UI_PARTIAL_PATH) {}
};

TEST_F(SlamViewControlPanelPartialTest, AMissingPointSizeExportLeavesTheOtherValues) {
  // The fixture's fake scripts the full library, but this engine loads the partial one, so the
  // render mode has to be scripted through a second fake on that path.
  FakeViewer partial(FAKE_RAVLO_UI_PARTIAL_PATH);
  partial.script("renderMode", 1);
  controller.onInit();
  EXPECT_EQ(controller.pointSize(), 3.0);
  EXPECT_TRUE(controller.isXray());
}

// The order of all() is part of what is checked, not only the titles.
TEST(ColorModeExtTest, ListsTheModesWithTheirTitlesInOrder) {
  QStringList titles;
  for (const ColorMode mode : ColorModeExt::all()) titles.append(ColorModeExt::title(mode));
  EXPECT_EQ(titles, (QStringList{"True Color", "Elevation", "Intensity"}));
}

}  // namespace
}  // namespace veyrun
