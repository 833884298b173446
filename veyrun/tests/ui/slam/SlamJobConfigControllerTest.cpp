/*
 * Checks the job configuration dialog's controller against a settings file in a temporary folder.
 * Choices go from the controller into one stored JSON entry, and a newly opened controller reads
 * them back from it. The tests follow the three states that can differ: what the fields show, what
 * is stored, and the job configuration handed out, which asks for orientation only when the switch
 * is on and both projections are chosen.
 */
#include "ui/slam/SlamJobConfigController.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "support/TempFolders.h"

namespace veyrun {
namespace {

const ProjText wgs84{"WGS 84", "+proj=longlat +datum=WGS84 +no_defs"};
const ProjText utm50{"WGS 84 / UTM zone 50N", "+proj=utm +zone=50 +datum=WGS84 +units=m +no_defs"};

class SlamJobConfigControllerTest : public ::testing::Test {
 protected:
  // Each call makes a new controller on the same preferences, so calling it again acts as
  // reopening the dialog.
  std::unique_ptr<SlamJobConfigController> open(SlamDeviceType model = SlamDeviceType::quillon) {
    auto controller = std::make_unique<SlamJobConfigController>(model, box);
    controller->onInit();
    return controller;
  }
  // A missing entry, or one that is not a JSON object, gives an empty object here.
  QJsonObject stored() const {
    return QJsonDocument::fromJson(box.text("RealTimeOrientation").value_or("").toUtf8()).object();
  }

  test::TempFolders folders;
  Preferences box{folders.path("defConfig.ini")};
};

TEST_F(SlamJobConfigControllerTest, nothingStoredOpensWithTheSearchPrefixesAndSwitchOff) {
  const auto dialog = open();
  EXPECT_TRUE(dialog->isSupportRtk());
  EXPECT_FALSE(dialog->realtimeOrientation());
  EXPECT_EQ(dialog->projectionButtonText(), "Disable");
  EXPECT_EQ(dialog->sourceProjectionText(), "WGS ");
  EXPECT_EQ(dialog->targetProjectionText(), "WGS 84 / UTM zone");
  EXPECT_EQ(dialog->jobConfig(), SlamJobConfig{});
  EXPECT_FALSE(open(SlamDeviceType::sorvik)->isSupportRtk());
}

TEST_F(SlamJobConfigControllerTest, choicesAreStoredAtOnceAndComeBackAfterAFieldWasEmptied) {
  auto dialog = open();
  dialog->setRealtimeOrientation(true);
  dialog->chooseSource(wgs84.name, wgs84.text);
  EXPECT_EQ(dialog->projectionButtonText(),
            "Some parameters are missing. Please configure all projection parameters.");
  EXPECT_FALSE(dialog->jobConfig().realtimeOrientation) << "only both sides count";
  // With the second side chosen the set is complete, so the button shows both names and the switch
  // takes effect.
  dialog->chooseTarget(utm50.name, utm50.text);
  EXPECT_EQ(dialog->projectionButtonText(), "WGS 84 → WGS 84 / UTM zone 50N");
  const SlamJobConfig confirmed{true, RtkProjectionConfig{wgs84, utm50}};
  EXPECT_EQ(dialog->jobConfig(), confirmed);
  // Read straight from the preferences with the dialog still open: no confirmation is needed for a
  // choice to be stored.
  EXPECT_EQ(stored().value("enable").toBool(), true);
  EXPECT_EQ(stored().value("target").toObject().value("name").toString(), utm50.name);

  // Emptying the field drops the target from this dialog only. The stored entry keeps the last
  // choice, which the reopened dialog shows again.
  dialog->setTargetProjectionText("");
  EXPECT_FALSE(dialog->projectionConfig().targetProjText);
  EXPECT_FALSE(dialog->jobConfig().realtimeOrientation);
  dialog = open();
  EXPECT_EQ(dialog->jobConfig(), confirmed);
  EXPECT_EQ(dialog->targetProjectionText(), utm50.name);
}

TEST_F(SlamJobConfigControllerTest, theSwitchOffReturnsTheProjectionWithoutOrientation) {
  auto dialog = open();
  dialog->chooseSource(wgs84.name, wgs84.text);
  dialog->chooseTarget(utm50.name, utm50.text);
  // Both projections are still handed out with the switch off, so a reader has to check the flag
  // and not just their presence.
  const SlamJobConfig off{false, RtkProjectionConfig{wgs84, utm50}};
  EXPECT_EQ(dialog->jobConfig(), off);
}

TEST_F(SlamJobConfigControllerTest, unreadableStoredEntriesCountAsAbsent) {
  // The first four are not JSON objects. The last one is, but its source name is a number and its
  // target is plain text, so neither side can be used.
  const std::vector<std::pair<const char*, QString>> rows{
      {"text", "\"on\""},
      {"list", "[1,2]"},
      {"number", "7"},
      {"broken", "{"},
      {"side without texts",
       R"({"enable":true,"source":{"name":5,"text":"x"},"target":"WGS 84","keep":1})"}};
  for (const auto& [name, value] : rows) {
    box.setText("RealTimeOrientation", value);
    const auto dialog = open();
    EXPECT_EQ(dialog->sourceProjectionText(), "WGS ") << name;
    EXPECT_EQ(dialog->targetProjectionText(), "WGS 84 / UTM zone") << name;
    EXPECT_FALSE(dialog->projectionConfig().sourceProjText) << name;
  }
  // Writing a choice keeps the entry's other keys.
  auto dialog = open();
  // The preferences still hold the last row of the loop, the one with the extra key, so that row
  // must stay last.
  dialog->chooseSource(wgs84.name, wgs84.text);
  EXPECT_EQ(stored().value("keep").toInt(), 1);
}

}  // namespace
}  // namespace veyrun
