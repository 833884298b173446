/*
 * Checks how a battery report is turned into a typed record: thousandths become units with two
 * decimals, and one status word is unpacked into ten named flags. The record is all or nothing,
 * since one missing or mistyped key gives an error instead of a battery. The flags also feed a
 * list of display lines whose texts come from the installed message lookup, which is state shared
 * by the whole process, so a test that installs one has to remove it again.
 */
#include "slam/models/Battery.h"

#include <algorithm>
#include <map>
#include <memory>

#include <gtest/gtest.h>

#include "JsonFixture.h"
#include "app/Messages.h"
#include "slam/models/BatteryStage.h"
#include "support/TableLookup.h"

namespace veyrun {
namespace {

using test::jsonObject;

// The voltages 12345, 4115 and 145 end in a 5 at the third decimal, so they show how halves are
// rounded: 4115 is 4.115 and becomes 4.12. The safety word 6145 is 0x1801, that is 4096 + 2048 +
// 1.
QJsonObject battery() {
  return jsonObject(R"({
    "app_version": 3, "sn": "B1", "cycle_count": 12, "temperature": 25.5,
    "voltage": 12345, "battery_vol_1": 4115, "battery_vol_2": 145, "battery_vol_3": 0,
    "current": 2500, "rsoc": 81, "remain_capacity": 4000, "full_charge_capacity": 5000,
    "safety_status": 6145, "other_status": 0, "power_status": 1})");
}

TEST(BatteryTest, convertsThousandthsAndDecodesTheSafetyWord) {
  const auto decoded = Battery::fromMap(battery());
  ASSERT_TRUE(decoded) << decoded.error().detail.toStdString();
  EXPECT_EQ(decoded->voltage, 12.35);
  EXPECT_EQ(decoded->batteryVol1, 4.12);
  EXPECT_EQ(decoded->batteryVol2, 0.15);
  EXPECT_EQ(decoded->batteryVol3, 0.0);
  EXPECT_EQ(decoded->current, 2.5);
  EXPECT_EQ(decoded->temperature, 25.5);
  EXPECT_EQ(decoded->rsoc, 81);
  EXPECT_EQ(decoded->sn, "B1");
  EXPECT_EQ(decoded->safetyStatus.safetyStatus, 0x1801);
  EXPECT_TRUE(decoded->safetyStatus.suv);
  EXPECT_TRUE(decoded->safetyStatus.otc);
  EXPECT_TRUE(decoded->safetyStatus.utc);
  EXPECT_FALSE(decoded->safetyStatus.uv);
}

class BatteryKeyTest : public testing::TestWithParam<const char*> {};

// Runs once per key. The key is first removed, then put back with the wrong type: a number for
// "sn", which is text, and text for the numeric keys. The type error must also name the key.
TEST_P(BatteryKeyTest, everyKeyIsRequiredAndTyped) {
  QJsonObject object = battery();
  object.remove(GetParam());
  const auto missing = Battery::fromMap(object);
  ASSERT_FALSE(missing) << GetParam();
  EXPECT_EQ(missing.error().code, RecordError::missingKey);
  object.insert(GetParam(), QString(GetParam()) == "sn" ? QJsonValue(1) : QJsonValue("1"));
  const auto wrong = Battery::fromMap(object);
  ASSERT_FALSE(wrong) << GetParam();
  EXPECT_EQ(wrong.error().code, RecordError::wrongType);
  EXPECT_TRUE(wrong.error().detail.contains(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Keys, BatteryKeyTest,
                         testing::Values("app_version", "sn", "cycle_count", "temperature",
                                         "voltage", "battery_vol_1", "battery_vol_2",
                                         "battery_vol_3", "current", "rsoc", "remain_capacity",
                                         "full_charge_capacity", "safety_status", "other_status",
                                         "power_status"));

// The value is a JSON number, so only the demand for a whole number can reject it.
TEST(BatteryTest, aFractionalSafetyWordFails) {
  QJsonObject object = battery();
  object.insert("safety_status", 1.5);
  EXPECT_FALSE(Battery::fromMap(object));
}

// One status word with the names of the flags it must set; a flag that is not listed must be
// false.
struct SafeRow {
  qint64 word;
  std::vector<const char*> set;
};

class BatterySafeStatusTest : public testing::TestWithParam<SafeRow> {};

TEST_P(BatterySafeStatusTest, setsTheFlagsOfItsBits) {
  const BatterySafeStatus status = BatterySafeStatus::fromInt(GetParam().word);
  const std::map<std::string, bool> flags{
      {"suv", status.suv}, {"uv", status.uv},   {"ocd", status.ocd}, {"otd", status.otd},
      {"utd", status.utd}, {"scd", status.scd}, {"ov", status.ov},   {"occ", status.occ},
      {"otc", status.otc}, {"utc", status.utc}};
  for (const auto& [name, value] : flags) {
    // The map key is a std::string, so the search compares characters and not the addresses of the
    // literals.
    const bool expected =
        std::find(GetParam().set.begin(), GetParam().set.end(), name) != GetParam().set.end();
    EXPECT_EQ(value, expected) << name << " of " << GetParam().word;
  }
}

// 0x1801 sets three flags at once: 0x1 is suv, 0x800 is otc and 0x1000 is utc. 0x40 and 0x200
// belong to no flag and must leave all ten false, and -1 has every bit set, so all ten are true.
INSTANTIATE_TEST_SUITE_P(
    Rows, BatterySafeStatusTest,
    testing::Values(SafeRow{0, {}}, SafeRow{0x1801, {"suv", "otc", "utc"}}, SafeRow{0x40, {}},
                    SafeRow{0x200, {}}, SafeRow{0x2, {"uv"}}, SafeRow{0x4, {"ocd"}},
                    SafeRow{0x8, {"otd"}}, SafeRow{0x10, {"utd"}}, SafeRow{0x20, {"scd"}},
                    SafeRow{0x100, {"ov"}}, SafeRow{0x400, {"occ"}},
                    SafeRow{-1,
                            {"suv", "uv", "ocd", "otd", "utd", "scd", "ov", "occ", "otc", "utc"}}));

// The lines keep a fixed order with one entry per flag, set or not: 0x800 sets only otc, which is
// at index 8. Texts are looked up on each call to lines(), so the same status object answers in
// the new language once a lookup is installed.
TEST(BatterySafeStatusTest, displayLinesFollowTheLanguageOfEachCall) {
  const BatterySafeStatus status = BatterySafeStatus::fromInt(0x800);
  const auto lines = status.lines();
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[0].text, "Battery failure");
  EXPECT_FALSE(lines[0].isSet);
  EXPECT_EQ(lines[8].text, "Charging over-temperature");
  EXPECT_TRUE(lines[8].isSet);
  EXPECT_EQ(lines[9].text, "Charging low-temperature");
  Messages::install(std::make_shared<test::TableLookup>(
      std::map<QString, QString>{{"sorvikBatterySafeStateOtc", QStringLiteral("充电过温")}}));
  EXPECT_EQ(status.lines()[8].text, QStringLiteral("充电过温"));
  // Removes the lookup, which would otherwise stay installed for later tests in this process.
  Messages::install(nullptr);
}

TEST(BatteryStageTest, textsNameTheStage) {
  EXPECT_EQ(batteryStageText(BatteryStage::high), "BatteryStage.high");
  EXPECT_EQ(batteryStageText(BatteryStage::mid), "BatteryStage.mid");
  EXPECT_EQ(batteryStageText(BatteryStage::low), "BatteryStage.low");
}

// Only the start and end of the text are compared. The voltage appears as 12.35, so the text shows
// converted values and not the raw thousandths.
TEST(BatteryTest, textFormListsTheFieldsInOrder) {
  const auto decoded = Battery::fromMap(battery());
  ASSERT_TRUE(decoded);
  const QString text = decoded->toString();
  EXPECT_TRUE(
      text.startsWith("Battery{appVersion: 3, sn: B1, cycleCount: 12, temperature: 25.5, "
                      "voltage: 12.35,"))
      << text.toStdString();
  EXPECT_TRUE(
      text.endsWith("suv: true, uv: false, ocd: false, otd: false, utd: false, "
                    "scd: false, ov: false, occ: false, otc: true, utc: true}}"))
      << text.toStdString();
}

}  // namespace
}  // namespace veyrun
