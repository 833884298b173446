/*
 * Compares the texts and flags that the device status decoders give with the rows recorded in
 * keys.json. recordedTables() reads those rows, a test loads a language and builds a status from a
 * raw integer word, and the flags, their order and their texts must agree with what
 * catalogueText() finds for the same rows. The loaded language is shared state, so a status or
 * text is read only after loadRecordLanguage() has returned. The rows themselves do not depend on
 * the language, which lets a test read them once and reuse them in its language loop.
 */
#include <map>
#include <vector>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <gtest/gtest.h>

#include "BuildPath.h"
#include "ScopedState.h"
#include "app/Messages.h"
#include "generated/l10n/MessageSeam.h"
#include "generated/l10n/S.h"
#include "kavo/generated/l10n/S.h"
#include "slam/models/BatterySafeStatus.h"
#include "slam/models/PellarErrorStatus.h"
#include "slam/models/SlamGen2Status.h"
#include "support/TestTimeout.h"

namespace veyrun::l10n {
namespace {

// One row of a flag table as the key list records it.
struct RecordedRow {
  QString key;
  // Compared with the names in the decoders' flag maps, so it has to match them letter for letter.
  QString flag;
  QString mask;  // empty: no decoded bit
  // Sole argument for the key's text; an empty string means that the text is looked up without
  // arguments.
  QString argument;
};

// Table name to its rows in list order.
std::map<QString, std::vector<RecordedRow>> recordedTables() {
  // The function returns a value, so it cannot use ASSERT. A file that does not open parses to an
  // empty object, and the callers then fail on the table they do not find.
  QFile file(QString(VEYRUN_INTL_DIR) + "/keys.json");
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  // The inner map sorts by position, since the order of the keys in the file need not be the order
  // of a table. If two rows claim the same table and position, the later one replaces the earlier.
  std::map<QString, std::map<int, RecordedRow>> byPosition;
  for (const auto& value : QJsonDocument::fromJson(file.readAll()).object()["keys"].toArray()) {
    const QJsonObject key = value.toObject();
    for (const auto& rowValue : key["rows"].toArray()) {
      const QJsonObject row = rowValue.toObject();
      // A key may have several rows, one per table it serves. A row without a position has no
      // place in an ordered list and is left out.
      if (!row.contains("position")) continue;
      byPosition[row["table"].toString()][row["position"].toInt()] =
          RecordedRow{key["key"].toString(), row["flag"].toString(), row["mask"].toString(),
                      row["argument"].toString()};
    }
  }
  // Positions serve only for sorting and are dropped here, so rows at positions 0, 2 and 5 end up
  // at indexes 0, 1 and 2.
  std::map<QString, std::vector<RecordedRow>> tables;
  for (const auto& [name, rows] : byPosition) {
    for (const auto& [position, row] : rows) tables[name].push_back(row);
  }
  return tables;
}

// The "<missing>" marker keeps an unknown key apart from a known key whose text is blank, which
// the tests below accept as a valid answer.
QString catalogueText(const RecordedRow& row) {
  const QVariantList args = row.argument.isEmpty() ? QVariantList{} : QVariantList{row.argument};
  return S::lookupByName(row.key, args).value_or(QStringLiteral("<missing>"));
}

const char* const recordLanguages[] = {"en", "zh_CN", "zh_HK", "zh_TW"};

// Any name but "en" is taken as a Chinese one: mid(3) cuts "zh_HK" down to the country code "HK".
// A language of another family would need its own branch.
void loadRecordLanguage(const QString& name) {
  const LocaleId locale =
      name == "en" ? LocaleId::fromCodes("en") : LocaleId::fromCodes("zh", {}, name.mid(3));
  // Both loads are awaited, so the lookups that follow see the new language and not the one before
  // it.
  test::await(S::load(locale));
  test::await(kavo::l10n::S::load(locale));
}

class DeviceTextsRecordsTest : public ::testing::Test {
 protected:
  // The seam is set up once for the suite. The matching teardown leaves a null Messages behind,
  // which is the state a later suite in the same process starts from.
  static void SetUpTestSuite() { installMessageSeam({}, {}); }
  static void TearDownTestSuite() { Messages::install(nullptr); }

  // English is back after a test that loads a language, however the test ends.
  veyrun_test::Restorer english{[] { loadRecordLanguage("en"); }};
};

// The last return takes every name not tested above it, so a misspelt field silently yields the
// camera module. The result is a reference, so keep the status in a named object for as long as
// the module is used.
const SlamStatusCode& moduleOf(const SlamGen2Status& status, const QString& field) {
  if (field == "code_command") return status.codeCommon();
  if (field == "code_mcu") return status.codeMcu();
  if (field == "code_fpga") return status.codeFpga();
  if (field == "code_i2000") return status.codeI2000();
  if (field == "code_imu") return status.codeImu();
  if (field == "code_raster") return status.codeRaster();
  if (field == "code_time_sync") return status.codeTimeSync();
  if (field == "code_lidar") return status.codeLidar();
  return status.codeCamera();
}

// The order counts: the expected texts of all modules are gathered in this order and compared with
// the one list that errors() returns.
const char* const gen2Fields[] = {"code_command",   "code_mcu",   "code_fpga",
                                  "code_i2000",     "code_imu",   "code_raster",
                                  "code_time_sync", "code_lidar", "code_camera"};

// Sets all nine fields to zero and then overwrites one, so whatever the status reports comes from
// that field alone. The result of fromMap() is dereferenced unchecked, which relies on a complete
// map of integers being accepted.
SlamGen2Status gen2With(const QString& field, qint64 code) {
  QJsonObject json;
  for (const char* name : gen2Fields) json[name] = 0;
  json[field] = code;
  return *SlamGen2Status::fromMap(json);
}

// Flag names, masks, keys and order of the nine module tables against the records' decoding.
TEST_F(DeviceTextsRecordsTest, secondGenerationRowsMatchTheDecoding) {
  const auto tables = recordedTables();
  for (const char* language : recordLanguages) {
    loadRecordLanguage(language);
    // Gathers the non-blank texts of all modules in one language, for the check with every bit set
    // after the field loop.
    QStringList expectedAll;
    for (const char* field : gen2Fields) {
      const auto found = tables.find(field);
      // Stops the test here because found is dereferenced just below.
      ASSERT_NE(found, tables.end()) << field;
      std::vector<RecordedRow> decoded;
      for (const RecordedRow& row : found->second) {
        // Rows without a mask have no bit to raise, so they take no part in the comparison with
        // the decoder.
        if (!row.mask.isEmpty()) decoded.push_back(row);
      }
      // A status without faults still gives every flag name and its text. It is a named object
      // because moduleOf() returns a reference.
      const SlamGen2Status none = gen2With(field, 0);
      const auto texts = moduleOf(none, field).toMapError();
      QStringList recordFlags;
      for (const auto& [flag, set] : moduleOf(none, field).toMap()) {
        // toMap() may hold flags that have no error text; only those that toMapError() knows are
        // expected to have a row. The order in which toMap() is walked is the order the rows must
        // have.
        if (texts.contains(flag)) recordFlags << flag;
      }
      QStringList listFlags;
      for (const RecordedRow& row : decoded) listFlags << row.flag;
      EXPECT_EQ(listFlags, recordFlags) << field;
      for (const RecordedRow& row : decoded) {
        const QString text = catalogueText(row);
        EXPECT_EQ(texts.value(row.flag), text) << row.key.toStdString() << " " << language;
        // Blank texts are left out because errors() is expected to skip them. This runs before the
        // gpsError exception below, so that flag's text still counts in the check with every bit
        // set.
        if (!text.isEmpty()) expectedAll << text;
        // The decoding holds where the lists disagree on this flag's bit.
        if (row.flag == "gpsError") continue;
        bool ok = false;
        // Masks are hexadecimal text, so "100" means 256. The conversion reports failure through
        // ok, without which a malformed mask would pass as 0.
        const SlamGen2Status one = gen2With(field, row.mask.toLongLong(&ok, 16));
        ASSERT_TRUE(ok) << row.mask.toStdString();
        for (const auto& [flag, set] : moduleOf(one, field).toMap()) {
          // Exactly one flag may be raised: the row's own must be set and every other flag of the
          // module clear.
          EXPECT_EQ(set, flag == row.flag) << field << " " << row.mask.toStdString();
        }
        EXPECT_EQ(one.errors(), text.isEmpty() ? QStringList{} : QStringList{text})
            << row.key.toStdString() << " " << language;
      }
    }
    QJsonObject everyBit;
    // In two's complement -1 has every bit set, including bits that no row names. Those must add
    // nothing to the list.
    for (const char* name : gen2Fields) everyBit[name] = -1;
    EXPECT_EQ(SlamGen2Status::fromMap(everyBit)->errors(), expectedAll) << language;
  }
}

TEST_F(DeviceTextsRecordsTest, lidarSyncKeepsItsBlanksAndMcuBitsListInOrder) {
  loadRecordLanguage("en");
  // The word is 0x108, two bits in one module, and both texts must appear in list order. The
  // second text has a full-width colon where the first has a plain one.
  EXPECT_EQ(gen2With("code_mcu", 0x8 | 0x100).errors(),
            (QStringList{"Motor: Upgrading", QString::fromUtf8("Motor：Low temp")}));
  // The two trailing blanks belong to the text, so nothing on the way may trim it.
  EXPECT_EQ(gen2With("code_lidar", 0x20).errors(), QStringList{"Lidar: Error sync time  "});
  for (const char* language : recordLanguages) {
    loadRecordLanguage(language);
    // These two bits list nothing in any of the languages: a raised flag with a blank text must
    // not leave an empty line.
    EXPECT_TRUE(gen2With("code_lidar", 0x80 | 0x100).errors().isEmpty()) << language;
  }
}

TEST_F(DeviceTextsRecordsTest, firstGenerationRowsMatchTheDecoding) {
  const auto tables = recordedTables();
  const auto found = tables.find("pellarErrorFlags");
  ASSERT_NE(found, tables.end());
  const std::vector<RecordedRow>& rows = found->second;
  // The fixed count notices a row that disappears from the records and the decoder together, which
  // the comparison of names below would accept.
  ASSERT_EQ(rows.size(), 38u);
  // Every fault raised: the camera words' success bits clear, the fault bits set.
  const auto everyFault = [] {
    // The words mix two polarities. 2175 is 0x87F, which sets bits 0 to 6 and 11 and clears bits 7
    // to 10, and 256 is 0x100, which clears the low eight bits.
    return *PellarErrorStatus::map(QJsonObject{
        {"statusCode2", 0}, {"statusCode3", 2175}, {"statusCode4", 256}, {"statusCode5", -1}});
  };
  QStringList recordFlags;
  // Held in a variable so that the object outlives the loop over its flags.
  const PellarErrorStatus raised = everyFault();
  for (const auto& [flag, set] : raised.flags()) {
    if (flag != "rtkPlugIn") recordFlags << flag;
  }
  QStringList listFlags;
  for (const RecordedRow& row : rows) listFlags << row.flag;
  EXPECT_EQ(listFlags, recordFlags);
  for (const char* language : recordLanguages) {
    loadRecordLanguage(language);
    QStringList expected;
    // Blank texts are not filtered here, unlike in the second-generation test: every row must
    // contribute one line.
    for (const RecordedRow& row : rows) expected << catalogueText(row);
    // The status is built anew after each load, so the result does not depend on whether texts are
    // fetched at decoding or when asked for.
    EXPECT_EQ(everyFault().getStatus(), expected) << language;
  }
  loadRecordLanguage("en");
  const QStringList cameras =
      PellarErrorStatus::map(QJsonObject{{"statusCode2", 0}, {"statusCode4", 0xFF}})->getStatus();
  EXPECT_EQ(cameras,
            (QStringList{"Fail to initialize camera 1 of 3", "Fail to initialize camera 2 of 3",
                         "Fail to initialize camera 3 of 3"}));
  loadRecordLanguage("zh_CN");
  EXPECT_EQ(
      PellarErrorStatus::map(QJsonObject{{"statusCode2", 0}, {"statusCode4", 0xFF}})->getStatus(),
      (QStringList{QString::fromUtf8("相机1初始化失败"), QString::fromUtf8("相机2初始化失败"),
                   QString::fromUtf8("相机3初始化失败")}));
}

// The RTK module's flag has no row: it lists nothing and picks the plug-in state's text.
TEST_F(DeviceTextsRecordsTest, rtkPlugInListsNothingAndNamesThePlugInState) {
  loadRecordLanguage("zh_HK");
  // These words have their success bits set and their fault bits clear, so the list stays empty.
  const auto plugged = PellarErrorStatus::map(QJsonObject{
      {"statusCode2", 7}, {"statusCode3", 0x790}, {"statusCode4", 0xFF}, {"statusCode5", 0}});
  ASSERT_TRUE(plugged);
  EXPECT_TRUE(plugged->getStatus().isEmpty());
  EXPECT_EQ(deviceRtkPluginStateText(plugged->rtkPlugIn()), QString::fromUtf8("已連接"));
  // 0x780 is 0x790 without the bit 0x10, so that single bit decides between the two state texts.
  const auto unplugged = PellarErrorStatus::map(QJsonObject{{"statusCode3", 0x780}});
  EXPECT_EQ(deviceRtkPluginStateText(unplugged->rtkPlugIn()), QString::fromUtf8("未連接"));
}

TEST_F(DeviceTextsRecordsTest, batterySafetyRowsMatchTheDecoding) {
  const auto tables = recordedTables();
  // at() throws if the table is absent, which ends the test as a failure.
  const std::vector<RecordedRow>& rows = tables.at("batterySafeStatus");
  ASSERT_EQ(rows.size(), 10u);
  for (const char* language : recordLanguages) {
    loadRecordLanguage(language);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      bool ok = false;
      const qint64 mask = rows[i].mask.toLongLong(&ok, 16);
      // Guards against a mask that does not parse, which would otherwise be tested as 0.
      ASSERT_TRUE(ok);
      // Bits above 2^31 and bits no row names leave the other rows clear.
      const auto lines = BatterySafeStatus::fromInt(mask | (qint64{1} << 40) | 0x2C0).lines();
      // The sizes must agree before lines[j] is indexed with positions taken from rows.
      ASSERT_EQ(lines.size(), rows.size());
      for (std::size_t j = 0; j < rows.size(); ++j) {
        EXPECT_EQ(lines[j].isSet, i == j) << rows[i].key.toStdString();
        // A line carries its text whether or not it is set, so all ten texts are compared for
        // every mask.
        EXPECT_EQ(lines[j].text, catalogueText(rows[j])) << language;
      }
    }
  }
  loadRecordLanguage("en");
  QStringList set;
  // 0x1001 raises bits 0 and 12, and the two texts must come in row order.
  for (const auto& line : BatterySafeStatus::fromInt(0x1001).lines()) {
    if (line.isSet) set << line.text;
  }
  EXPECT_EQ(set, (QStringList{"Battery failure", "Charging low-temperature"}));
  // The unnamed bits 6, 7 and 9 set no line when they stand alone either.
  for (const auto& line : BatterySafeStatus::fromInt(0x2C0).lines()) EXPECT_FALSE(line.isSet);
}

}  // namespace
}  // namespace veyrun::l10n
