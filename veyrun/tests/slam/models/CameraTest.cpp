/*
 * Checks the record that describes two cameras, optical and color, each with a state word and
 * seven settings. The flat keys of the report are sorted by their optCam or corCam prefix into one
 * settings group per camera, and each state word is unpacked into six booleans. Callers can then
 * pick a state or a settings group by camera type. As with the battery, one bad key fails the
 * whole record.
 */
#include "slam/models/Camera.h"

#include <gtest/gtest.h>

#include "JsonFixture.h"
#include "slam/models/CameraControlType.h"

namespace veyrun {
namespace {

using test::jsonObject;

// The optical settings run from 1 to 7 without repeats, so two swapped fields would show. Its
// state 33 is 0x21, which sets the bits for on and for continuous shooting, while the color
// camera's 0 sets none.
QJsonObject cameraInfo() {
  return jsonObject(R"({
    "name": "cams", "optCamState": 33, "corCamState": 0,
    "optCamOpen": 1, "optCamRecMode": 2, "optCamEncShareMode": 3, "optCamYuvShareMode": 4,
    "optCamContShootMode": 5, "optCamExpos": 6, "optCamInter": 7,
    "corCamOpen": 0, "corCamRecMode": 1, "corCamEncShareMode": 0, "corCamYuvShareMode": 1,
    "corCamContShootMode": 0, "corCamExpos": 100, "corCamInter": 3})");
}

TEST(CameraTest, gathersEachCamerasSettingsAndState) {
  const auto camera = Camera::fromMap(cameraInfo());
  ASSERT_TRUE(camera) << camera.error().detail.toStdString();
  EXPECT_EQ(camera->name, "cams");
  EXPECT_EQ(camera->optCamSet.open, 1);
  EXPECT_EQ(camera->optCamSet.record, 2);
  EXPECT_EQ(camera->optCamSet.encShare, 3);
  EXPECT_EQ(camera->optCamSet.yuvShare, 4);
  EXPECT_EQ(camera->optCamSet.continuesShoot, 5);
  EXPECT_EQ(camera->optCamSet.exposure, 6);
  EXPECT_EQ(camera->optCamSet.interval, 7);
  EXPECT_EQ(camera->corCamSet.exposure, 100);
  EXPECT_EQ(camera->corCamSet.interval, 3);
  EXPECT_TRUE(camera->stateOf(CameraType::optical).on);
  EXPECT_FALSE(camera->stateOf(CameraType::color).on);
  EXPECT_EQ(camera->setOf(CameraType::color).exposure, 100);
}

// The text is compared whole, including the space before the closing brace of each CameraState,
// which CameraSet does not have.
TEST(CameraTest, textFormNestsTheStatesAndSets) {
  const auto camera = Camera::fromMap(cameraInfo());
  ASSERT_TRUE(camera);
  EXPECT_EQ(camera->toString(),
            "Camera{name: cams, optCamState: CameraState{on: true, recordOn: false, "
            "encShareOn: false, yuvShareOn: false, isSnapping: false, isContinuesShoot: true }, "
            "corCamState: CameraState{on: false, recordOn: false, encShareOn: false, "
            "yuvShareOn: false, isSnapping: false, isContinuesShoot: false }, "
            "optCamSet: CameraSet{open: 1, record: 2, encShare: 3, yuvShare: 4, "
            "continuesShoot: 5, exposure: 6, interval: 7}, "
            "corCamSet: CameraSet{open: 0, record: 1, encShare: 0, yuvShare: 1, "
            "continuesShoot: 0, exposure: 100, interval: 3}}");
}

class CameraKeyTest : public testing::TestWithParam<const char*> {};

// Runs on a sample of the keys from both cameras. After the removal the key is put back with a
// wrong type: a number for "name", and a boolean for the numeric keys, since true does not count
// as 1.
TEST_P(CameraKeyTest, aMissingOrMistypedKeyFailsTheWholeRecord) {
  QJsonObject object = cameraInfo();
  object.remove(GetParam());
  const auto missing = Camera::fromMap(object);
  ASSERT_FALSE(missing) << GetParam();
  EXPECT_TRUE(missing.error().detail.contains(GetParam())) << missing.error().detail.toStdString();
  object.insert(GetParam(), QString(GetParam()) == "name" ? QJsonValue(1) : QJsonValue(true));
  EXPECT_FALSE(Camera::fromMap(object)) << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Keys, CameraKeyTest,
                         testing::Values("name", "optCamState", "corCamState", "optCamOpen",
                                         "optCamExpos", "corCamRecMode", "corCamContShootMode",
                                         "corCamInter"));

// A state word and the six booleans expected from it, listed from the lowest bit up.
struct StateRow {
  qint64 word;
  bool on, recordOn, encShareOn, yuvShareOn, isSnapping, isContinuesShoot;
};

class CameraStateTest : public testing::TestWithParam<StateRow> {};

// The raw word must be kept unchanged next to the booleans, even when it holds bits that none of
// them reads.
TEST_P(CameraStateTest, eachBooleanReadsItsBit) {
  const StateRow& row = GetParam();
  const CameraState state(row.word);
  EXPECT_EQ(state.state, row.word);
  EXPECT_EQ(state.on, row.on);
  EXPECT_EQ(state.recordOn, row.recordOn);
  EXPECT_EQ(state.encShareOn, row.encShareOn);
  EXPECT_EQ(state.yuvShareOn, row.yuvShareOn);
  EXPECT_EQ(state.isSnapping, row.isSnapping);
  EXPECT_EQ(state.isContinuesShoot, row.isContinuesShoot);
}

// The bits go from 0x1 for on, through 0x2, 0x4, 0x8 and 0x10, to 0x20 for continuous shooting.
// The first row, 0x21, therefore sets the first and last booleans. 0x40 lies outside the six and
// sets nothing, while 0x3F sets them all.
INSTANTIATE_TEST_SUITE_P(Rows, CameraStateTest,
                         testing::Values(StateRow{0x21, true, false, false, false, false, true},
                                         StateRow{0x2, false, true, false, false, false, false},
                                         StateRow{0x4, false, false, true, false, false, false},
                                         StateRow{0x8, false, false, false, true, false, false},
                                         StateRow{0x10, false, false, false, false, true, false},
                                         StateRow{0x40, false, false, false, false, false, false},
                                         StateRow{0x3F, true, true, true, true, true, true}));

// This form uses bare keys without a camera prefix, and all but one of them missing is an error,
// not a set filled with defaults.
TEST(CameraSetTest, readsTheSevenInnerKeys) {
  const auto set = CameraSet::fromMap(jsonObject(
      R"({"open": 1, "record": 0, "encShare": 0, "yuvShare": 0, "continuesShoot": 0,
          "exposure": 20, "interval": 2})"));
  ASSERT_TRUE(set);
  EXPECT_EQ(set->exposure, 20);
  EXPECT_FALSE(CameraSet::fromMap(jsonObject(R"({"open": 1})")));
}

// The numbers start at 1, not 0, and follow the field order of CameraSet, where exposure is sixth
// and interval seventh. Reordering the settings would change the numbers.
TEST(CameraControlTypeTest, settingNumbersFollowTheSettingsOrder) {
  EXPECT_EQ(cameraControlNumber(CameraControlType::open), 1);
  EXPECT_EQ(cameraControlNumber(CameraControlType::exposure), 6);
  EXPECT_EQ(cameraControlNumber(CameraControlType::interval), 7);
  EXPECT_EQ(cameraControlTypeText(CameraControlType::exposure), "CameraControlType.exposure");
  EXPECT_EQ(cameraTypeText(CameraType::optical), "CameraType.optical");
  EXPECT_EQ(cameraTypeText(CameraType::color), "CameraType.color");
}

}  // namespace
}  // namespace veyrun
