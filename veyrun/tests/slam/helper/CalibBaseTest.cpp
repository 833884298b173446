/*
 * Checks how a calibration file's text yields a version and a serial, how its names and folders
 * are formed, and how version records persist in the preferences. The YAML rows are written to a
 * temporary file and read by path and from memory, with python3-yaml reading the same file as the
 * reference. The folder and cache tests each start from fresh temporary folders, and the log kept
 * there is searched where a failure must leave a line.
 */
#include "slam/helper/CalibBase.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>

#include <gtest/gtest.h>

#include "TimeFactor.h"
#include "app/Preferences.h"
#include "slam/helper/CalibYaml.h"
#include "support/LogLines.h"
#include "support/TempFolders.h"

namespace veyrun {
namespace {

struct YamlCase {
  const char* name;
  QByteArray text;
  qint64 version;  // -1: refused
  const char* serial;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// YamlCase. A failing row is then shown by its name rather than by its raw contents.
void PrintTo(const YamlCase& row, std::ostream* out) {
  *out << row.name;
}

// Debian's python3-yaml on the same text: "<version> <serial>", or "bad".
QString pythonReading(const QString& path) {
  QProcess python;
  // The path goes in as sys.argv[1] and never becomes part of the script text, so it needs no
  // quoting. The script excludes bool explicitly because Python's bool is a subclass of int, and
  // "version: true" would otherwise count as a number. A missing version prints 0, and the serial
  // comes from the first of the three keys that is present.
  python.start("/usr/bin/python3",
               {"-c",
                "import sys, yaml\n"
                "try:\n"
                " d = yaml.safe_load(open(sys.argv[1], encoding='utf-8'))\n"
                " h = d['parameters']['hardware']\n"
                " v = d.get('version', 0)\n"
                " assert isinstance(v, int) and not isinstance(v, bool) and isinstance(h, dict)\n"
                " s = next((h[k] for k in ('pellar-sn', 'sn', 'device_sn') if k in h), '')\n"
                " print(v, s)\n"
                "except Exception:\n"
                " print('bad')",
                path});
  python.waitForFinished(veyrun_test::scaledMs(10000));
  // If Python does not start or prints nothing, the result is empty, which equals neither "bad"
  // nor a version, so the row fails instead of passing unnoticed. Trimming also removes the space
  // left by an empty serial: "4 " becomes "4".
  return QString::fromUtf8(python.readAllStandardOutput()).trimmed();
}

class CalibYamlTest : public ::testing::TestWithParam<YamlCase> {
 protected:
  test::TempFolders folders;
};

TEST_P(CalibYamlTest, readsVersionAndSerialAsPythonDoes) {
  const QString path = folders.path("calib.yaml");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(GetParam().text);
  // Closing flushes the buffered bytes. Both readers below open the file by its path and could
  // otherwise find it empty.
  file.close();
  EXPECT_EQ(CalibBase::readCalibVersion(path), GetParam().version);
  const auto facts = readCalibYaml(GetParam().text);
  // A negative version marks a row that has to be refused by the path reader, the text reader and
  // Python alike. Only the path reader's log line is looked for, since it names the file.
  if (GetParam().version < 0) {
    EXPECT_FALSE(facts);
    EXPECT_EQ(pythonReading(path), "bad");
    EXPECT_FALSE(
        test::logLines(folders.get().appSupport).filter(path + " yaml文件读取失败").isEmpty());
    return;
  }
  ASSERT_TRUE(facts);
  EXPECT_EQ(facts->serial, GetParam().serial);
  EXPECT_EQ(pythonReading(path),
            QString("%1 %2").arg(GetParam().version).arg(GetParam().serial).trimmed());
}

// The row names become part of the test names, so they must be unique and made of letters, digits
// or underscores. A missing version is 0 and still accepted, while a quoted or fractional one
// refuses the whole file. With several serial keys the rank of the key decides, not its place in
// the text: pellarSnFirst lists sn first and still gives P.
INSTANTIATE_TEST_SUITE_P(
    Rows, CalibYamlTest,
    ::testing::Values(
        YamlCase{"full", "version: 3\nparameters:\n  hardware:\n    sn: TORMUND2204001\n", 3,
                 "TORMUND2204001"},
        YamlCase{"noVersion", "parameters:\n  hardware:\n    device_sn: D1\n", 0, "D1"},
        YamlCase{"pellarSnFirst",
                 "version: 12\nparameters:\n  hardware:\n    sn: S\n    device_sn: D\n"
                 "    pellar-sn: P\n",
                 12, "P"},
        YamlCase{"snBeforeDeviceSn",
                 "version: 1\nparameters:\n  hardware:\n    device_sn: D\n"
                 "    sn: S\n",
                 1, "S"},
        YamlCase{"noSerial", "version: 4\nparameters:\n  hardware:\n    lidar: 1\n", 4, ""},
        YamlCase{"notYaml", "version: [3\nparameters: {", -1, ""},
        YamlCase{"noParameters", "version: 3\nhardware:\n  sn: X\n", -1, ""},
        YamlCase{"noHardware", "version: 3\nparameters:\n  lidar: 1\n", -1, ""},
        YamlCase{"quotedVersion", "version: \"3\"\nparameters:\n  hardware:\n    sn: X\n", -1, ""},
        YamlCase{"fractionVersion", "version: 3.5\nparameters:\n  hardware:\n    sn: X\n", -1, ""},
        YamlCase{"listDocument", "- 1\n- 2\n", -1, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CalibBaseTest, aMissingFileIsMinusOneWithItsLine) {
  test::TempFolders folders;
  const QString path = folders.path("none.yaml");
  EXPECT_EQ(CalibBase::readCalibVersion(path), -1);
  EXPECT_EQ(test::logLines(folders.get().appSupport)
                .filter("E CalibrationHelper::getCalibVersion " + path + " is not exist")
                .size(),
            1);
}

// A file up to the bound reads whole; one line more and it is unreadable.
TEST(CalibBaseTest, aFileUpToTheBoundReadsAndALargerOneDoesNot) {
  test::TempFolders folders;
  QByteArray text = "version: 9\nparameters:\n  hardware:\n    sn: BIG1\n  intrinsics:\n";
  // The loop stops when another line would pass the bound, so text fits and text + line is
  // certainly too large. The lines are list items under intrinsics, so both files are valid YAML
  // and differ only in size.
  const QByteArray line = "    - [0.123456789, 1.23456789, 12.3456789, 123.456789]\n";
  while (text.size() + line.size() <= CalibBase::maxCalibFileBytes) text += line;
  const QString path = folders.path("big.yaml");
  // The QFile is destroyed when the lambda returns, which flushes and closes it before
  // readCalibVersion opens the path. Truncate makes the second call replace the first file rather
  // than write over its start.
  const auto write = [&path](const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
  };
  write(text);
  EXPECT_EQ(CalibBase::readCalibVersion(path), 9);
  write(text + line);
  EXPECT_EQ(CalibBase::readCalibVersion(path), -1);
}

TEST(CalibBaseTest, fileNamesFollowTheModelWhateverTheFlavour) {
  EXPECT_EQ(CalibBase::getCalibFileNameByDeviceType(SlamDeviceType::pellar), "orvel_pellar_calib");
  for (const SlamDeviceType type : {SlamDeviceType::quillon, SlamDeviceType::tormund,
                                    SlamDeviceType::sorvik, SlamDeviceType::unknown}) {
    EXPECT_EQ(CalibBase::getCalibFileNameByDeviceType(type), "slam_calib");
  }
  EXPECT_EQ(CalibBase::getCalibFileNameOnDevice(SlamDeviceType::tormund),
            "slam_calib_back_up.yaml");
  EXPECT_EQ(CalibBase::getCalibFileNameOnDevice(SlamDeviceType::pellar),
            "orvel_pellar_calib_back_up.yaml");
}

TEST(CalibBaseTest, onlyPlainSerialNumbersNameAFolder) {
  test::TempFolders folders;
  const QString documents = folders.get().documents;
  for (const QString& bad :
       {QString("a/b"), QString(".."), QString("."), QString("a b"), QString("a\x01"), QString(""),
        QString("x").repeated(65), QString("序列")}) {
    const auto made = CalibBase::getOrCreateCalibDir(documents, bad);
    ASSERT_FALSE(made) << bad.toStdString();
    EXPECT_EQ(made.error().code, CalibErrorCode::badSerial);
  }
  // Looked at after all the refused serials and before the first good one: a refusal must not even
  // leave the parent folder behind.
  EXPECT_FALSE(QFileInfo::exists(documents + "/calibration"));
  const auto good = CalibBase::getOrCreateCalibDir(documents, "TORMUND_2204-001");
  ASSERT_TRUE(good);
  EXPECT_EQ(*good, documents + "/calibration/TORMUND_2204-001");
  EXPECT_TRUE(QFileInfo(*good).isDir());
  // A link in place of a folder does not lead out of "calibration".
  ASSERT_TRUE(QFile::link(folders.path("temp"), documents + "/calibration/LINKED"));
  const auto linked = CalibBase::getOrCreateCalibDir(documents, "LINKED");
  ASSERT_FALSE(linked);
  EXPECT_EQ(linked.error().code, CalibErrorCode::folder);
}

class CalibVersionCacheTest : public ::testing::Test {
 protected:
  // The raw preference text, with an absent key read as empty, so tests can compare exactly what
  // was persisted.
  [[nodiscard]] QString stored() const {
    return prefs.text(CalibVersionCache::preferenceKey).value_or("");
  }
  test::TempFolders folders;
  // Initialised from folders, so it must stay declared after it.
  Preferences prefs{folders.path("prefs.ini")};
};

TEST_F(CalibVersionCacheTest, persistsTheWholeCacheInItsOrder) {
  CalibVersionCache cache(prefs);
  // Looking up an unknown serial gives a record with both versions at -1 and stores nothing, as
  // the empty preference shows.
  const CalibVersion fresh = cache.getLocalCalibVersionOfDevice("SN_B");
  EXPECT_EQ(fresh, (CalibVersion{.version = -1, .serialNo = "SN_B", .currentVersion = -1}));
  EXPECT_EQ(stored(), "");
  cache.setLocalCalibVersion({.version = 3, .serialNo = "SN_B", .currentVersion = 2});
  cache.setLocalCalibVersion({.version = 1, .serialNo = "SN_A", .currentVersion = -2});
  // Compared as text because the order matters here: SN_B was set first and stays first. A parsed
  // QJsonObject would list its keys sorted and hide a change of order.
  EXPECT_EQ(stored(),
            "{\"SN_B\":{\"version\":3,\"serialNo\":\"SN_B\",\"currentVersion\":2},"
            "\"SN_A\":{\"version\":1,\"serialNo\":\"SN_A\",\"currentVersion\":-2}}");
  EXPECT_EQ(cache.getLocalCalibVersionOfDevice("SN_B").toString(),
            "设备SN_B 标定文件 ，最新版本3, 当前版本2");

  // A second cache on the same preferences can know these records only from the stored text, so
  // this checks the way back from JSON as well.
  CalibVersionCache again(prefs);
  again.getLocalCalibVersions();
  EXPECT_EQ(again.getLocalCalibVersionOfDevice("SN_A").currentVersion, -2);
  EXPECT_EQ(again.getLocalCalibVersionOfDevice("SN_B").version, 3);
}

TEST_F(CalibVersionCacheTest, aDamagedCacheIsReadAsFarAsItGoesAndWrittenCleanAgain) {
  for (const QString& text :
       {QString("not json"), QString("[1, 2]"), QString("\"text\""),
        QString("{\"OK1\":{\"version\":2,\"serialNo\":\"OK1\",\"currentVersion\":1},"
                "\"NOSN\":{\"version\":2,\"currentVersion\":1},"
                "\"TEXT\":{\"version\":\"2\",\"serialNo\":\"TEXT\",\"currentVersion\":1},"
                "\"HALF\":{\"version\":2.5,\"serialNo\":\"HALF\",\"currentVersion\":1},"
                "\"LIST\":[1]}")}) {
    prefs.setText(CalibVersionCache::preferenceKey, text);
    CalibVersionCache cache(prefs);
    cache.getLocalCalibVersions();
    // Only the last text is an object. Of its five entries OK1 alone is kept: NOSN lacks its
    // serialNo, TEXT has a string as version, HALF has 2.5, and LIST is not an object.
    const bool wellFormed = text.startsWith("{");
    EXPECT_EQ(cache.records().size(), wellFormed ? 1u : 0u) << text.toStdString();
    cache.setLocalCalibVersion({.version = 5, .serialNo = "NEW", .currentVersion = 5});
    const QJsonDocument written = QJsonDocument::fromJson(stored().toUtf8());
    ASSERT_TRUE(written.isObject());
    // The next write drops the damaged entries for good. QJsonObject::keys() is sorted, so NEW
    // comes before OK1 although it was added later.
    EXPECT_EQ(written.object().keys(),
              wellFormed ? QStringList({"NEW", "OK1"}) : QStringList({"NEW"}));
  }
  // Four texts give four lines in all, so the object with one good entry is reported too.
  EXPECT_EQ(test::logLines(folders.get().appSupport)
                .filter("E CalibrationHelper::_getLocalCalibVersions")
                .size(),
            4);
}

}  // namespace
}  // namespace veyrun
