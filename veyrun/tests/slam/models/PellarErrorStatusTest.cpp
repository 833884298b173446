/*
 * Checks how status words sent as JSON integers turn into named fault flags and display texts. One
 * table row per flag drives three parameterized tests: each starts from healthy words, and two of
 * them flip the row's bit, with the RTK module present or absent. Single tests then cover absent
 * words, zero words, 64-bit values, wrong types and a change of language. The installed text
 * lookup lives outside the status object, so the language test has to put the default back.
 */
#include "slam/models/PellarErrorStatus.h"

#include <algorithm>
#include <map>
#include <memory>

#include <gtest/gtest.h>

#include "JsonFixture.h"
#include "app/Messages.h"
#include "support/TableLookup.h"

namespace veyrun {
namespace {

using test::jsonObject;

// The bit value that raises a flag. whenSet rows raise it on 1; whenClear rows are success bits,
// so the flag goes up when the bit is 0.
enum class Fault { whenSet, whenClear };

// Rows stand in the order flags() must list them, which theFlagMapKeepsTableOrder compares index
// by index, so a new row belongs at the matching position.
struct FlagRow {
  const char* flag;
  const char* word;
  quint64 mask;
  Fault fault;
  // True for flags that count only while the RTK bit 0x10 of statusCode3 is set.
  bool rtkGated;
  const char* text;  // "" when the flag has none
};

// clang-format off
const FlagRow flagRows[] = {
    {"initFpga", "statusCode4", 0x1, Fault::whenClear, false, "Fail to initialize module: Logic"},
    {"initRv1126", "statusCode4", 0x2, Fault::whenClear, false, "Fail to initialize module: Camera"},
    {"init405", "statusCode4", 0x4, Fault::whenClear, false, "Fail to initialize module: Motor"},
    {"initLidar", "statusCode4", 0x8, Fault::whenClear, false, "Fail to initialize module: System"},
    {"lidarTimeSyncStatus", "statusCode4", 0x20, Fault::whenClear, false, "Fail to sync lidar time"},
    {"imuDataReceived", "statusCode4", 0x40, Fault::whenClear, false, "Failed to receive IMU data"},
    {"gratingDataReceived", "statusCode4", 0x80, Fault::whenClear, false, "Failed to receive grating data"},
    {"dataStorage", "statusCode4", 0x100, Fault::whenSet, false, "Failed to load the storage"},
    {"camera0Success", "statusCode2", 0x1, Fault::whenClear, false, "Fail to initialize camera 1 of 3"},
    {"camera1Success", "statusCode2", 0x2, Fault::whenClear, false, "Fail to initialize camera 2 of 3"},
    {"camera2Success", "statusCode2", 0x4, Fault::whenClear, false, "Fail to initialize camera 3 of 3"},
    {"rtcNotExists", "statusCode3", 0x1, Fault::whenSet, false, "RTC does not exist"},
    {"rtcAddressOutOfRange", "statusCode3", 0x2, Fault::whenSet, false, "RTC address exceeds RTC addressing range"},
    {"rtcDataError", "statusCode3", 0x4, Fault::whenSet, false, "RTC data is incorrect"},
    {"rtcDataIncontinent", "statusCode3", 0x8, Fault::whenSet, false, "RTC has powered off, data discontinuous"},
    {"rtkPlugIn", "statusCode3", 0x10, Fault::whenSet, false, ""},
    {"gprmcValidError", "statusCode3", 0x20, Fault::whenSet, true, "GPRMC verification failed"},
    {"gpsModuleNotFixed", "statusCode3", 0x40, Fault::whenSet, true, "GPS module is not positioned"},
    {"ppsNotLock", "statusCode3", 0x80, Fault::whenClear, true, "PPS is not locked"},
    {"gpsNotCalibrated", "statusCode3", 0x100, Fault::whenClear, true, "GPS calibration not completed"},
    {"gratingNotExist", "statusCode3", 0x200, Fault::whenClear, false, "Grating does not exist"},
    {"imuNotInitiated", "statusCode3", 0x400, Fault::whenClear, false, "IMU has not completed initialization"},
    {"imuConfigError", "statusCode3", 0x800, Fault::whenSet, false, "Unable to configure IMU"},
    {"imuDataCheck", "statusCode5", 0x1, Fault::whenSet, false, "IMU: data validation error"},
    {"imuDataRead", "statusCode5", 0x2, Fault::whenSet, false, "IMU: data read timeout"},
    {"imuDataTime", "statusCode5", 0x4, Fault::whenSet, false, "IMU: data timestamp jump seconds"},
    {"imuDataStore", "statusCode5", 0x8, Fault::whenSet, false, "IMU: data storage error"},
    {"gratingDataCheck", "statusCode5", 0x10, Fault::whenSet, false, "Grating: data validation error"},
    {"gratingDataRead", "statusCode5", 0x20, Fault::whenSet, false, "Grating: data read timeout"},
    {"gratingDataTime", "statusCode5", 0x40, Fault::whenSet, false, "Grating: data timestamp hoping"},
    {"gratingDataStore", "statusCode5", 0x80, Fault::whenSet, false, "Grating: data storage error"},
    {"lidarDataCheck", "statusCode5", 0x100, Fault::whenSet, false, "Lidar: data validation error"},
    {"lidarDataRead", "statusCode5", 0x200, Fault::whenSet, false, "Lidar: data has packet loss"},
    {"lidarDataTime", "statusCode5", 0x400, Fault::whenSet, false, "Lidar: data timestamp jump seconds"},
    {"lidarDataStore", "statusCode5", 0x800, Fault::whenSet, false, "Lidar: data storage error"},
    {"pps", "statusCode5", 0x1000, Fault::whenSet, false, "PPS error"},
    {"gps", "statusCode5", 0x2000, Fault::whenSet, false, "GPS error"},
    {"lidarSyncTime", "statusCode5", 0x4000, Fault::whenSet, false, "LiDAR: Syncing with time"},
    {"systemSyncTime", "statusCode5", 0x8000, Fault::whenSet, false, "System: Synchronizing time"},
};
// clang-format on

// Words in which nothing is wrong and an RTK module is plugged in: every success bit set,
// every fault bit clear.
std::map<QString, quint64> healthyWords(bool rtk) {
  // These four are success bits, so they must be 1 to be healthy; together they make 0x780, or
  // 0x790 with the RTK bit. The fault bits of the word stay 0.
  quint64 word3 = 0x80 | 0x100 | 0x200 | 0x400;
  if (rtk) word3 |= 0x10;
  // 0xEF sets each success bit of statusCode4 and leaves dataStorage, 0x100, clear; bit 0x10
  // belongs to no row.
  return {{"statusCode2", 0x7}, {"statusCode3", word3}, {"statusCode4", 0xEF}, {"statusCode5", 0}};
}

QJsonObject objectOf(const std::map<QString, quint64>& words) {
  QJsonObject object;
  // QJsonValue has no constructor for quint64 and the conversion would be ambiguous, hence the
  // cast to qint64.
  for (const auto& [key, word] : words) object.insert(key, static_cast<qint64>(word));
  return object;
}

PellarErrorStatus decode(const QJsonObject& object) {
  auto status = PellarErrorStatus::map(object);
  // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that returns
  // a value.
  EXPECT_TRUE(status) << (status ? "" : status.error().detail.toStdString());
  // value_or evaluates its argument even on success, so decoding an empty object has to work for
  // every call here.
  return status.value_or(*PellarErrorStatus::map({}));
}

std::vector<QString> setFlags(const PellarErrorStatus& status) {
  std::vector<QString> names;
  for (const auto& [name, set] : status.flags()) {
    if (set) names.push_back(name);
  }
  return names;
}

class PellarFlagTest : public testing::TestWithParam<FlagRow> {};

TEST_P(PellarFlagTest, theFaultBitRaisesOnlyItsFlagAndText) {
  const FlagRow& row = GetParam();
  auto words = healthyWords(true);
  // Flipping the bit turns a healthy word into a faulty one for either polarity: initFpga takes
  // 0xEF to 0xEE, dataStorage takes 0xEF to 0x1EF.
  words[row.word] ^= row.mask;
  const PellarErrorStatus status = decode(objectOf(words));
  if (QString(row.flag) == "rtkPlugIn") {
    // Unplugging the RTK module is the fault here: nothing is left set.
    EXPECT_TRUE(status.allSet());
    EXPECT_FALSE(status.rtkPlugIn());
    return;
  }
  // The module stays plugged in, so rtkPlugIn is set beside the flag under test. Both lists are
  // sorted because rtkPlugIn sits in the middle of the table, after some flags and before others.
  std::vector<QString> expected{QString(row.flag), QStringLiteral("rtkPlugIn")};
  std::vector<QString> actual = setFlags(status);
  std::sort(expected.begin(), expected.end());
  std::sort(actual.begin(), actual.end());
  EXPECT_EQ(actual, expected);
  const QStringList texts = *row.text ? QStringList{QString::fromUtf8(row.text)} : QStringList{};
  EXPECT_EQ(status.getStatus(), texts);
}

TEST_P(PellarFlagTest, healthyBitsRaiseNothing) {
  const FlagRow& row = GetParam();
  const PellarErrorStatus status = decode(objectOf(healthyWords(true)));
  // begin and end come from two flags() calls, so both must refer to the same container; a fresh
  // copy per call would leave the iterators unrelated.
  const auto it = std::find_if(status.flags().begin(), status.flags().end(),
                               [&](const auto& f) { return f.first == row.flag; });
  ASSERT_NE(it, status.flags().end()) << row.flag;
  EXPECT_EQ(it->second, QString(row.flag) == "rtkPlugIn");
}

// With bit 0x10 clear, a gated fault must stay silent: ppsNotLock takes 0x780 to 0x700 and no flag
// rises. Ungated rows still raise their own flag.
TEST_P(PellarFlagTest, withoutTheRtkModuleGatedFlagsStayFalse) {
  const FlagRow& row = GetParam();
  // For the RTK bit itself, plugging the module in raises only its own flag.
  auto words = healthyWords(false);
  words[row.word] ^= row.mask;
  const std::vector<QString> actual = setFlags(decode(objectOf(words)));
  const std::vector<QString> expected =
      row.rtkGated ? std::vector<QString>{} : std::vector<QString>{QString(row.flag)};
  EXPECT_EQ(actual, expected);
}

// Flag names become test name suffixes, so they must be unique and limited to letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(AllFlags, PellarFlagTest, testing::ValuesIn(flagRows),
                         [](const auto& info) { return std::string(info.param.flag); });

TEST(PellarErrorStatusTest, theFlagMapKeepsTableOrder) {
  const PellarErrorStatus status = decode({});
  ASSERT_EQ(status.flags().size(), std::size(flagRows));
  for (std::size_t i = 0; i < std::size(flagRows); ++i) {
    EXPECT_EQ(status.flags()[i].first, flagRows[i].flag);
  }
}

// An absent word is not a zero word: no success bit counts as missing here, while a statusCode4 of
// 0 yields seven texts.
TEST(PellarErrorStatusTest, anEmptyObjectReportsNothing) {
  const PellarErrorStatus status = decode({});
  EXPECT_TRUE(status.allSet());
  EXPECT_FALSE(status.allError());
  EXPECT_TRUE(status.getStatus().isEmpty());
  EXPECT_FALSE(status.hasCameraError());
  EXPECT_EQ(status.toString(), "");
  EXPECT_FALSE(status.statusCode1());
}

TEST(PellarErrorStatusTest, aZeroMainBoardWordStartsWithTheFourModuleTexts) {
  const QStringList texts = decode(jsonObject(R"({"statusCode4": 0})")).getStatus();
  ASSERT_EQ(texts.size(), 7);
  EXPECT_EQ(texts.mid(0, 4),
            (QStringList{"Fail to initialize module: Logic", "Fail to initialize module: Camera",
                         "Fail to initialize module: Motor", "Fail to initialize module: System"}));
}

// ppsNotLock and gpsNotCalibrated are raised by clear bits, but the clear RTK bit holds them back;
// the two ungated success bits still raise their flags.
TEST(PellarErrorStatusTest, aZeroLogicWordLeavesTheRtkGatedFlagsFalse) {
  const PellarErrorStatus status = decode(jsonObject(R"({"statusCode3": 0})"));
  EXPECT_EQ(setFlags(status), (std::vector<QString>{"gratingNotExist", "imuNotInitiated"}));
}

TEST(PellarErrorStatusTest, rtkAloneRaisesTheInvertedGatedFlagsAndNoText) {
  const PellarErrorStatus status = decode(jsonObject(R"({"statusCode3": 16})"));
  EXPECT_TRUE(status.rtkPlugIn());
  EXPECT_EQ(setFlags(status), (std::vector<QString>{"rtkPlugIn", "ppsNotLock", "gpsNotCalibrated",
                                                    "gratingNotExist", "imuNotInitiated"}));
  EXPECT_EQ(status.getStatus(),
            (QStringList{"PPS is not locked", "GPS calibration not completed",
                         "Grating does not exist", "IMU has not completed initialization"}));
}

TEST(PellarErrorStatusTest, aZeroCameraWordNamesEachCameraOnce) {
  const PellarErrorStatus status = decode(jsonObject(R"({"statusCode2": 0})"));
  EXPECT_TRUE(status.hasCameraError());
  EXPECT_EQ(status.getCameraErrors(),
            (QStringList{"Fail to initialize camera 1 of 3", "Fail to initialize camera 2 of 3",
                         "Fail to initialize camera 3 of 3"}));
  EXPECT_EQ(status.toString(),
            "Fail to initialize camera 1 of 3,Fail to initialize camera 2 of 3,"
            "Fail to initialize camera 3 of 3");
}

TEST(PellarErrorStatusTest, theCameraModuleFlagLeadsTheCameraGroup) {
  // 253 is 0xFD, with only the camera module bit 0x2 clear in its low byte, and 6 is 0b110, with
  // only the first camera's bit clear.
  const PellarErrorStatus status = decode(jsonObject(R"({"statusCode4": 253, "statusCode2": 6})"));
  EXPECT_EQ(status.getCameraErrors(),
            (QStringList{"Fail to initialize module: Camera", "Fail to initialize camera 1 of 3"}));
}

TEST(PellarErrorStatusTest, everyFaultAtOnceIsAllError) {
  // Fault bits set and success bits clear in every word, with the RTK module plugged in.
  const PellarErrorStatus status = decode(jsonObject(
      R"({"statusCode2": 0, "statusCode3": 2175, "statusCode4": 256, "statusCode5": 65535})"));
  EXPECT_TRUE(status.allError());
  EXPECT_FALSE(status.allSet());
  // This is 39 flags minus rtkPlugIn, which has no text. 2175 is 0x87F: the eight bits of
  // statusCode3 that raise a flag when set, with its four success bits clear.
  EXPECT_EQ(status.getStatus().size(), 38);
}

TEST(PellarErrorStatusTest, wordsAreDecodedIn64BitsIgnoringUnknownBits) {
  // 2^60 + 0x10: only the RTK bit is known; -1 has every bit set.
  const PellarErrorStatus high = decode(jsonObject(R"({"statusCode3": 1152921504606846992})"));
  EXPECT_TRUE(high.rtkPlugIn());
  // A double can't hold 2^60 + 16, as its steps there are 256 wide, so the exact match shows that
  // the integer is not decoded through a double.
  EXPECT_EQ(*high.statusCode3(), 1152921504606846992LL);
  const PellarErrorStatus negative = decode(jsonObject(R"({"statusCode5": -1})"));
  EXPECT_EQ(negative.getStatus().size(), 16);
  // 239 is 0xEF, the healthy statusCode4; a real with no fraction counts as whole. statusCode1 is
  // kept but raises no flag.
  const PellarErrorStatus whole = decode(jsonObject(R"({"statusCode4": 239.0, "statusCode1": 7})"));
  EXPECT_TRUE(whole.allSet());
  EXPECT_EQ(whole.statusCode1(), 7);
}

struct BadRow {
  const char* json;
  const char* key;
};

class PellarBadInputTest : public testing::TestWithParam<BadRow> {};

// One bad value spoils the record, even next to a healthy word: 239 with a numeric devStatus still
// fails. 1e20 is whole but beyond the range of qint64.
TEST_P(PellarBadInputTest, aWrongTypeFailsTheWholeStatus) {
  const auto status = PellarErrorStatus::map(jsonObject(GetParam().json));
  ASSERT_FALSE(status) << GetParam().json;
  EXPECT_EQ(status.error().code, RecordError::wrongType);
  EXPECT_TRUE(status.error().detail.contains(GetParam().key));
}

INSTANTIATE_TEST_SUITE_P(Rows, PellarBadInputTest,
                         testing::Values(BadRow{R"({"statusCode4": "0"})", "statusCode4"},
                                         BadRow{R"({"statusCode2": 2.5})", "statusCode2"},
                                         BadRow{R"({"statusCode3": true})", "statusCode3"},
                                         BadRow{R"({"statusCode5": 1e20})", "statusCode5"},
                                         BadRow{R"({"statusCode1": [1]})", "statusCode1"},
                                         BadRow{R"({"statusCode4": 239, "devStatus": 1})",
                                                "devStatus"}));

TEST(PellarErrorStatusTest, aTextDevStatusIsAcceptedAndNotKept) {
  EXPECT_TRUE(PellarErrorStatus::map(jsonObject(R"({"devStatus": "ok"})")));
}

// Texts are looked up when asked for, so the same status object answers in the new language
// without being decoded again.
TEST(PellarErrorStatusTest, textsFollowTheLanguageOfEachCall) {
  const PellarErrorStatus status = decode(jsonObject(R"({"statusCode5": 4096})"));
  EXPECT_EQ(status.getStatus(), QStringList{"PPS error"});
  Messages::install(std::make_shared<test::TableLookup>(
      std::map<QString, QString>{{"deviceInfoErrorPps", QStringLiteral("PPS错误")}}));
  EXPECT_EQ(status.getStatus(), QStringList{QStringLiteral("PPS错误")});
  // Restores the built-in English for later tests. The checks before it are non-fatal, so this
  // runs even if one fails.
  Messages::install(nullptr);
  EXPECT_EQ(status.toString(), "PPS error");
}

}  // namespace
}  // namespace veyrun
