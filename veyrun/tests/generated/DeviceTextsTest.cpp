/*
 * Checks the device texts in English and three Chinese variants: a large table of cases, dates and
 * numbers put into sentences, texts chosen by a code, and arguments that look like markup. S() and
 * S::lookupByName() answer in the language loaded last, so the order is to load a language, then
 * read. Nothing here restores a language afterwards; each test loads its own before its first
 * lookup and so does not depend on the test that ran before it.
 */
#include <optional>

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QTime>

#include <gtest/gtest.h>

#include "BuildPath.h"
#include "generated/l10n/S.h"
#include "kavo/generated/l10n/S.h"
#include "support/TestTimeout.h"
#include "utils/log/AppLogFolder.h"

namespace veyrun::l10n {
namespace {

// These names also select rows in the case table, so they must be spelt as its language column
// spells them. Rows in a language missing from this list would be skipped without a failure.
const char* const deviceLanguages[] = {"en", "zh_CN", "zh_HK", "zh_TW"};

// "zh_TW" becomes language "zh" with country "TW"; every name except "en" is treated as Chinese.
LocaleId deviceLocale(const QString& name) {
  if (name == "en") return LocaleId::fromCodes("en");
  return LocaleId::fromCodes("zh", {}, name.mid(3));
}

// Both families, as the app loads them at a language change.
void loadDeviceLanguage(const QString& name) {
  test::await(S::load(deviceLocale(name)));
  test::await(kavo::l10n::S::load(deviceLocale(name)));
}

QString u8(const char* text) {
  return QString::fromUtf8(text);
}

QJsonArray deviceCases() {
  // If the file cannot be opened the result is an empty array, and the size check in the test that
  // uses it then fails.
  QFile file(QString(VEYRUN_DEVICE_TEXTS_CASES));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  return QJsonDocument::fromJson(file.readAll()).array();
}

// Each row of the table: key, language, arguments, expected text, read by name in its language.
TEST(DeviceTextsTest, everyCaseReadsAsGiven) {
  const QJsonArray cases = deviceCases();
  // Without a lower bound, an empty or cut-off table would let the loops below pass while checking
  // little or nothing.
  ASSERT_GT(cases.size(), 500);
  for (const char* language : deviceLanguages) {
    loadDeviceLanguage(language);
    for (const auto& value : cases) {
      const QJsonArray row = value.toArray();
      // The outer loop goes by language and filters the rows, so each language is loaded once and
      // not once per row.
      if (row[1].toString() != language) continue;
      const QString key = row[0].toString();
      const auto text = S::lookupByName(key, row[2].toArray().toVariantList());
      // Stops before the dereference on the next line; a key without any text is a failure of its
      // own, apart from a wrong text.
      ASSERT_TRUE(text) << key.toStdString() << " " << language;
      EXPECT_EQ(*text, row[3].toString()) << key.toStdString() << " in " << language;
    }
  }
}

TEST(DeviceTextsTest, syncTimeIsFormattedTheSameInEveryLanguage) {
  // Single-digit month, day, hour, minute and second show that each is padded to two digits: 3/5
  // 7:4:9 must read 03/05 07:04:09.
  const QDateTime march(QDate(2019, 3, 5), QTime(7, 4, 9));
  loadDeviceLanguage("en");
  EXPECT_EQ(S().slamSyncExceptionContent(march),
            "Unable to connect to the SLAM device because your mobile device's time "
            "(2019/03/05 07:04:09) is incorrect");
  // A year before 1970 has to format like any other.
  EXPECT_EQ(S().slamSyncExceptionContent(QDateTime(QDate(1969, 12, 31), QTime(23, 59, 59))),
            "Unable to connect to the SLAM device because your mobile device's time "
            "(1969/12/31 23:59:59) is incorrect");
  // A default QDateTime is invalid and formats to nothing, so the sentence keeps its empty
  // brackets and the lookup does not fail.
  EXPECT_EQ(S().slamSyncExceptionContent(QDateTime()),
            "Unable to connect to the SLAM device because your mobile device's time () is "
            "incorrect");
  loadDeviceLanguage("zh_CN");
  EXPECT_EQ(S().slamSyncExceptionContent(march),
            u8("无法连接SLAM设备，因为你手机的日期和时间（2019/03/05 07:04:09）不正确"));
  // The last second of the largest four-digit year must come out whole.
  EXPECT_EQ(S().slamSyncExceptionContent(QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59))),
            u8("无法连接SLAM设备，因为你手机的日期和时间（9999/12/31 23:59:59）不正确"));
  EXPECT_EQ(S().slamSyncExceptionContent(QDateTime()),
            u8("无法连接SLAM设备，因为你手机的日期和时间（）不正确"));
  loadDeviceLanguage("zh_HK");
  EXPECT_EQ(S().slamSyncExceptionContent(march),
            u8("無法連接SLAM設備，因為你手機的日期和時間（2019/03/05 07:04:09）不正確"));
  loadDeviceLanguage("zh_TW");
  EXPECT_EQ(S().slamSyncExceptionContent(march),
            u8("無法連線SLAM裝置，因為你手機的日期和時間（2019/03/05 07:04:09）不正確"));
}

TEST(DeviceTextsTest, numbersPrintInTheirShortestForm) {
  loadDeviceLanguage("en");
  // A double with no fraction must print like the integer, so 80.0 gives "80" and not "80.0",
  // while 80.5 below keeps its fraction.
  EXPECT_EQ(S().dialogTitleSlamNeedFixedPosition(80.0), S().dialogTitleSlamNeedFixedPosition(80));
  EXPECT_TRUE(S().dialogTitleSlamNeedFixedPosition(80.0).contains("If it exceeds 80 meters"));
  EXPECT_TRUE(S().dialogTitleSlamNeedFixedPosition(80.5).contains("If it exceeds 80.5 meters"));
  // The argument counts units of ten thousand. English multiplies it out, 50 × 10,000 = 500,000,
  // while the Chinese text further down keeps 50 and adds the unit 万.
  EXPECT_EQ(S::lookupByName("deviceControlCloudPointCurrent", {50.0}),
            "Current cloud point display size: 500,000");
  loadDeviceLanguage("zh_CN");
  EXPECT_TRUE(S().dialogTitleSlamNeedFixedPosition(80.0).contains(u8("超过80m请到")));
  EXPECT_EQ(S::lookupByName("deviceControlCloudPointCurrent", {50.0}), u8("当前点云数量:50万"));
}

struct CodeRow {
  // No value stands for a code that the device did not report.
  std::optional<qint64> code;
  // The texts are UTF-8 bytes, which the Chinese loop decodes before comparing.
  const char* workStatus;
  const char* powerType;
};

TEST(DeviceTextsTest, codeTablesAnswerInTheCurrentLanguage) {
  // Codes 0 to 3 are known to both functions. Just outside them, at 4, -1 and no code at all, the
  // work status is blank while the power type falls back to "Other".
  const CodeRow english[] = {{0, "Power On", "None"},
                             {1, "Power Off", "Battery"},
                             {2, "Start Work", "External"},
                             {3, "Standby", "typeC"},
                             {4, "", "Other"},
                             {-1, "", "Other"},
                             {std::nullopt, "", "Other"}};
  const CodeRow chinese[] = {{0, "开机", "无供电"},     {1, "停机", "电池供电"},
                             {2, "工作中", "外部供电"}, {3, "待机中", "typeC供电"},
                             {4, "", "其他"},           {std::nullopt, "", "其他"}};
  loadDeviceLanguage("en");
  for (const CodeRow& row : english) {
    // The -99 only labels a failure for a row without a code; the function under test receives the
    // empty optional itself.
    EXPECT_EQ(deviceWorkStatusText(row.code), row.workStatus) << row.code.value_or(-99);
    EXPECT_EQ(devicePowerTypeText(row.code), row.powerType) << row.code.value_or(-99);
  }
  EXPECT_EQ(deviceRtkPluginStateText(true), "Connected");
  // False and unknown share one text, so the result does not tell an absent module from an
  // unreported one.
  EXPECT_EQ(deviceRtkPluginStateText(false), "None");
  EXPECT_EQ(deviceRtkPluginStateText(std::nullopt), "None");
  // The same calls after a language change answer in the new language.
  loadDeviceLanguage("zh_CN");
  for (const CodeRow& row : chinese) {
    EXPECT_EQ(deviceWorkStatusText(row.code), u8(row.workStatus)) << row.code.value_or(-99);
    EXPECT_EQ(devicePowerTypeText(row.code), u8(row.powerType)) << row.code.value_or(-99);
  }
  EXPECT_EQ(deviceRtkPluginStateText(true), u8("已连接"));
  EXPECT_EQ(deviceRtkPluginStateText(std::nullopt), u8("未连接"));
  loadDeviceLanguage("zh_TW");
  EXPECT_EQ(devicePowerTypeText(0), u8("無供電"));
}

TEST(DeviceTextsTest, pointTypeOutsideTheThreeCasesGivesEmptyTextAndOneLine) {
  for (const char* language : deviceLanguages) {
    loadDeviceLanguage(language);
    // "Static" differs from the accepted "static" only in its capital, which shows that the match
    // is case-sensitive. A null string counts as an unknown type too.
    for (const QString& type : {QString("other"), QString("Static"), QString()}) {
      // Created inside the innermost loop and before the call, so the count of one below refers to
      // this call alone.
      const test::AppLogFolder folder;
      EXPECT_EQ(S().slamPageControlPointAdd(type), "") << language << " " << type.toStdString();
      const QString log = QString::fromUtf8(folder.readLog("app_0.txt"));
      // An unknown type must leave one log line naming the message, neither silence nor repeats.
      EXPECT_EQ(log.count("slamPageControlPointAdd"), 1)
          << language << " " << type.toStdString() << ": " << log.toStdString();
    }
  }
}

// Scanner and model names are arguments: whatever they hold shows as it stands.
TEST(DeviceTextsTest, namesWithMarkupAppearLiterally) {
  const char* const keys[] = {"deviceUnavailable", "toastDeviceNotConnect",
                              "slamWorkPageDeviceTempHigh", "slamWorkPageDialogDisconnectContent"};
  const QString marker = QStringLiteral("@@");
  for (const char* language : deviceLanguages) {
    loadDeviceLanguage(language);
    for (const char* key : keys) {
      // Looking the text up with a marker shows where the argument lands. The expected text for
      // any other name is then this text with the marker replaced.
      const QString plain = S::lookupByName(key, {marker}).value_or("");
      // Exactly one marker is required: with none, the replacement below would change nothing and
      // the comparison would no longer test the name.
      ASSERT_EQ(plain.count(marker), 1) << key << " " << language;
      for (const QString& name :
           {QString("%1"), QString("{1}"), QString("<b>x</b>"), QString("a\nb"), QString()}) {
        // QString::replace() inserts the name as it is. A lookup that expanded placeholders again
        // after inserting would alter "%1" or "{1}" and differ here.
        EXPECT_EQ(S::lookupByName(key, {name}), QString(plain).replace(marker, name))
            << key << " " << language;
      }
    }
  }
  loadDeviceLanguage("en");
  // The generated method must treat its argument in the same way as the lookup by name does.
  EXPECT_EQ(S().deviceInfoErrorModuleCameraSome("%1"), "Fail to initialize camera %1 of 3");
}

TEST(DeviceTextsTest, unknownNamesHaveNoText) {
  loadDeviceLanguage("zh_CN");
  // This is the name of a decoded flag, not of a text. The known key at the end shows that the
  // lookups fail because of their names and not because no catalogue is loaded.
  EXPECT_FALSE(S::lookupByName("rtkPlugIn"));
  EXPECT_FALSE(S::lookupByName("deviceInfoStatusRtkPluginStateNone"));
  EXPECT_TRUE(S::lookupByName("deviceModelTripleFailure"));
}

// The second-generation error texts name their module in front, always with the full-width
// colon in simplified Chinese.
TEST(DeviceTextsTest, secondGenerationModulePrefixes) {
  QFile file(QString(VEYRUN_INTL_DIR) + "/keys.json");
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QJsonArray keys = QJsonDocument::fromJson(file.readAll()).object()["keys"].toArray();
  // English beginning on the left, required Chinese beginning on the right. No English entry is
  // the beginning of another, so a key matches at most one pair and is counted once.
  const std::pair<const char*, const char*> prefixes[] = {
      {"Logic", "逻辑模块："},   {"Motor", "电机模块："},   {"Lidar", "雷达模块："},
      {"IMU(H)", "高精度IMU："}, {"IMU(L)", "低精度IMU："}, {"Raster:", "光栅："},
      {"Time:", "时间同步 "},    {"Color Cam", "赋色相机"}, {"Optical Cam", "光学相机"},
      {"Battery", "电池"}};
  int checked = 0;
  for (const auto& value : keys) {
    const QJsonObject key = value.toObject();
    if (key["part"].toString() != "7.111") continue;
    const QString name = key["key"].toString();
    // A lookup sees only the current language, so the English text has to be fetched before
    // Chinese is loaded, for every key.
    loadDeviceLanguage("en");
    const QString english = S::lookupByName(name).value_or("");
    loadDeviceLanguage("zh_CN");
    const QString chinese = S::lookupByName(name).value_or("");
    for (const auto& [from, to] : prefixes) {
      // Texts that start with none of the listed words are not checked and not counted.
      if (!english.startsWith(from)) continue;
      EXPECT_TRUE(chinese.startsWith(u8(to))) << name.toStdString();
      ++checked;
    }
  }
  // The total keeps the test from passing by skipping: a reworded English prefix or a changed part
  // label would lower it. Adding or removing a prefixed key means updating this number.
  EXPECT_EQ(checked, 67);
}

}  // namespace
}  // namespace veyrun::l10n
