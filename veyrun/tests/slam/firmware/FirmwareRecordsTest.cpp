/*
 * Pins the firmware records from the cloud's JSON to the file kept between runs. A device model
 * leads to a firmware family, whose key names both the cloud category and the entry in the store.
 * A release is read from one of two JSON forms, the cloud's nested one or the stored flat one, and
 * both refuse wrong types instead of converting them. The store tests then write that file through
 * one store, or by hand, and read it back through another, so what they compare has been on disk.
 */
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSet>

#include <gtest/gtest.h>

#include "slam/firmware/SlamFirmwareStore.h"
#include "slam/firmware/SlamFirmwareType.h"
#include "slam/firmware/SoftwareVersion.h"
#include "support/LogLines.h"
#include "support/TempFolders.h"
#include "support/TestTimeout.h"

namespace veyrun {
namespace {

// Text that does not parse, or is not an object, gives an empty object. A typing slip in a test's
// JSON therefore looks like missing fields, which matters in the tests that expect a refusal.
QJsonObject json(const char* text) {
  return QJsonDocument::fromJson(text).object();
}

TEST(SlamFirmwareType, ModelsMapOntoTheirFamiliesAndPellarTakesTheUnknown) {
  const std::vector<std::pair<SlamDeviceType, SlamFirmwareType>> cases{
      {SlamDeviceType::pellar, SlamFirmwareType::pellar},
      {SlamDeviceType::unknown, SlamFirmwareType::pellar},
      {SlamDeviceType::quillon, SlamFirmwareType::quillon},
      {SlamDeviceType::tormund, SlamFirmwareType::tormund},
      {SlamDeviceType::sorvik, SlamFirmwareType::sorvik},
  };
  for (const auto& [model, family] : cases) EXPECT_EQ(firmwareTypeOf(model), family);
  // Pins the number of the first family, which reordering the enum would change.
  EXPECT_EQ(static_cast<int>(SlamFirmwareType::pellar), 0);
}

// Goes both ways, from family to key and back and from family to model and back. The unknown model
// also maps onto pellar, so the way back must give a real model and never unknown.
TEST(SlamFirmwareType, KeysAreDistinctAndNameTheCloudCategories) {
  QSet<QString> keys;
  for (const auto type : allFirmwareTypes) {
    keys.insert(firmwareKey(type));
    EXPECT_EQ(firmwareCategory(type), firmwareKey(type) + "_firmware");
    EXPECT_EQ(firmwareTypeOfKey(firmwareKey(type)), type);
    EXPECT_EQ(deviceTypeOf(type) == SlamDeviceType::unknown, false);
    EXPECT_EQ(firmwareTypeOf(deviceTypeOf(type)), type);
  }
  // A set drops repeats, so four keys left means no two families share one.
  EXPECT_EQ(keys.size(), 4);
  // The loop only compares the functions with each other; this literal ties them to the actual
  // text.
  EXPECT_EQ(firmwareCategory(SlamFirmwareType::pellar), "pellar_firmware");
  EXPECT_EQ(firmwareTypeText(SlamFirmwareType::sorvik), "SlamFirmwareType.sorvik");
}

// The mark may stand anywhere in the serial, as in "XWdN47P9", where a letter comes before it.
// Without a serial the answer is no, and the name falls back to the model's.
TEST(SlamFirmwareType, TheWdn47pEditionIsNamedByItsSerialInAnyCase) {
  EXPECT_TRUE(isWdn47p(QStringLiteral("wdn47p0012")));
  EXPECT_TRUE(isWdn47p(QStringLiteral("XWdN47P9")));
  EXPECT_FALSE(isWdn47p(QStringLiteral("pellar123")));
  EXPECT_FALSE(isWdn47p(std::nullopt));
  EXPECT_EQ(getSlamDeviceName(SlamDeviceType::pellar, QStringLiteral("wdn47p0012")), "WDN47P");
  EXPECT_EQ(getSlamDeviceName(SlamDeviceType::pellar, QStringLiteral("pellar1")), "PELLAR");
  EXPECT_EQ(getSlamDeviceName(SlamDeviceType::quillon, std::nullopt), "QUILLON");
  EXPECT_EQ(getSlamDeviceName(SlamDeviceType::tormund, std::nullopt), "TORMUND");
  EXPECT_EQ(getSlamDeviceName(SlamDeviceType::sorvik, std::nullopt), "SORVIK");
  EXPECT_EQ(getSlamDeviceName(SlamDeviceType::unknown, std::nullopt), "SLAM");
}

TEST(SoftwareVersion, ReadsTheCloudsReleaseAndOnlyTheNumberOneForces) {
  struct ForceCase {
    const char* isForce;
    bool forced;
  };
  // Each value is put into the JSON as it stands, so 1 is a number and "\"1\"" a string. Only the
  // number forces; the other values still give a valid release, just not a forced one.
  for (const auto& c : std::vector<ForceCase>{
           {"1", true}, {"0", false}, {"\"1\"", false}, {"true", false}, {"null", false}}) {
    const QString text =
        QStringLiteral(R"({"file_url":"http://h/pellar_ota_2.bin","upgrade_data":{)"
                       R"("version_int":20,"content":"log","md5":"abc","version":"v2",)"
                       R"("is_force":%1}})")
            .arg(QString::fromLatin1(c.isForce));
    const auto release = SoftwareVersion::fromApiData(json(text.toUtf8().constData()));
    ASSERT_TRUE(release.has_value()) << c.isForce;
    EXPECT_EQ(release->isForce, c.forced) << c.isForce;
    EXPECT_EQ(release->version, 20);
    EXPECT_EQ(release->fileUrl, "http://h/pellar_ota_2.bin");
    EXPECT_EQ(release->content, "log");
    EXPECT_EQ(release->md5, "abc");
    EXPECT_EQ(release->versionStr, "v2");
  }
  // The optional fields are left out here, and the content is empty but present, which is enough
  // for a release.
  const auto bare = SoftwareVersion::fromApiData(
      json(R"({"file_url":"u","upgrade_data":{"version_int":3,"content":""}})"));
  ASSERT_TRUE(bare.has_value());
  EXPECT_FALSE(bare->isForce);
  EXPECT_FALSE(bare->md5.has_value());
  EXPECT_FALSE(bare->versionStr.has_value());
}

// Each text has one fault: a version given as a string, a link given as a number, no content, no
// upgrade data, or a version of 3.5, which must not be cut to 3.
TEST(SoftwareVersion, ACloudReleaseOfTheWrongTypesIsNoRelease) {
  for (const char* text : {
           R"({"file_url":"u","upgrade_data":{"version_int":"3","content":""}})",
           R"({"file_url":5,"upgrade_data":{"version_int":3,"content":""}})",
           R"({"file_url":"u","upgrade_data":{"version_int":3}})",
           R"({"file_url":"u"})",
           R"({"file_url":"u","upgrade_data":{"version_int":3.5,"content":""}})",
       }) {
    EXPECT_FALSE(SoftwareVersion::fromApiData(json(text)).has_value()) << text;
  }
}

// A link naming no package file would give the tool no file to keep: refused when read, from
// the cloud and from the store alike.
TEST(SoftwareVersion, AReleaseWhoseLinkNamesNoPackageIsRefused) {
  // The links end in no name, in a slash, in "..", and in ".." written with percent signs, which
  // only shows once decoded. The one arg() call does not scan the text it inserts, so "%2E"
  // survives; a second arg() would take its "%2" for a marker.
  for (const char* link : {"", "http://h/firmware/", "http://h/a/..", "http://h/%2E%2E"}) {
    const QString cloud =
        QStringLiteral(R"({"file_url":"%1","upgrade_data":{"version_int":3,"content":""}})")
            .arg(QLatin1String(link));
    const auto fromCloud = SoftwareVersion::fromApiData(json(cloud.toUtf8().constData()));
    ASSERT_FALSE(fromCloud.has_value()) << link;
    // The detail has to name the link, which shows that the release was refused for it and not for
    // another field.
    EXPECT_TRUE(fromCloud.error().detail.contains("file_url")) << link;
    const QString stored =
        QStringLiteral(R"({"version":9,"fileUrl":"%1","content":"c","isForce":false})")
            .arg(QLatin1String(link));
    EXPECT_FALSE(SoftwareVersion::fromMap(json(stored.toUtf8().constData())).has_value()) << link;
  }
}

TEST(SoftwareVersion, TheStoredFormKeepsNullTextsAndReadsThemBack) {
  SoftwareVersion release;
  release.version = 9;
  release.fileUrl = QStringLiteral("http://h/p.bin");
  release.content = QStringLiteral("c");
  const QJsonObject stored = release.toMap();
  // QJsonObject gives its keys sorted, hence this order. The two unset texts stay in the map as
  // JSON nulls instead of being left out.
  EXPECT_EQ(stored.keys(),
            (QStringList{"content", "fileUrl", "isForce", "md5", "version", "versionStr"}));
  EXPECT_TRUE(stored.value("md5").isNull());
  EXPECT_TRUE(stored.value("versionStr").isNull());
  const auto back = SoftwareVersion::fromMap(stored);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, release);
}

// The stored form is strict in its own way: isForce must be a boolean, so the 1 that the cloud
// sends is refused here. A wrong type in the optional md5 refuses the whole entry too.
TEST(SoftwareVersion, AStoredEntryOfTheWrongTypesDoesNotRead) {
  for (const char* text : {
           R"({"version":"9","fileUrl":"u","content":"c","isForce":false})",
           R"({"version":9,"fileUrl":null,"content":"c","isForce":false})",
           R"({"version":9,"fileUrl":"u","content":"c","isForce":1})",
           R"({"version":9,"fileUrl":"u","content":"c","isForce":false,"md5":3})",
       }) {
    EXPECT_FALSE(SoftwareVersion::fromMap(json(text)).has_value()) << text;
  }
}

// The version also goes into the link, so releaseOf(5, ...) names pellar_ota_5.bin and releases of
// different versions differ in two fields.
SoftwareVersion releaseOf(qint64 version, std::optional<QString> md5) {
  SoftwareVersion release;
  release.version = version;
  release.fileUrl = QStringLiteral("http://127.0.0.1/pellar_ota_%1.bin").arg(version);
  release.content = QStringLiteral("changes");
  release.md5 = std::move(md5);
  return release;
}

// The inner block ends the first store's life before the file is read, as a restart would. Quillon
// is stored and then set to none, so its key must be gone from the file and not be left there with
// a null.
TEST(SlamFirmwareStore, KeepsEachFamilysReleaseAcrossARestartAndNoneRemovesIt) {
  test::TempFolders folders;
  {
    SlamFirmwareStore store;
    ASSERT_TRUE(test::await(store.init()).has_value());
    store.setSoftwareVersion(SlamFirmwareType::pellar, releaseOf(5, std::nullopt));
    store.setSoftwareVersion(SlamFirmwareType::sorvik, releaseOf(7, QStringLiteral("ab")));
    store.setSoftwareVersion(SlamFirmwareType::quillon, releaseOf(8, QStringLiteral("cd")));
    store.setSoftwareVersion(SlamFirmwareType::quillon, std::nullopt);
  }
  const QString file = QDir(folders.get().appSupport).filePath("slam_firmware");
  QFile raw(file);
  ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
  const QJsonObject onDisk = QJsonDocument::fromJson(raw.readAll()).object();
  EXPECT_EQ(onDisk.keys(), (QStringList{"pellar", "sorvik"}));
  // Each entry is a string that holds the release's JSON, not a nested object; the wrong-type test
  // below depends on this.
  EXPECT_TRUE(onDisk.value("pellar").isString());

  SlamFirmwareStore restarted;
  ASSERT_TRUE(test::await(restarted.init()).has_value());
  // A release published without a digest survives the restart.
  EXPECT_EQ(restarted.getSoftwareVersion(SlamFirmwareType::pellar), releaseOf(5, std::nullopt));
  EXPECT_EQ(restarted.getSoftwareVersion(SlamFirmwareType::sorvik),
            releaseOf(7, QStringLiteral("ab")));
  EXPECT_FALSE(restarted.getSoftwareVersion(SlamFirmwareType::quillon).has_value());
  EXPECT_FALSE(restarted.getSoftwareVersion(SlamFirmwareType::tormund).has_value());
}

// A broken file must not make init() fail or stop later saving: the next release stored replaces
// it with one that reads.
TEST(SlamFirmwareStore, AContainerThatIsNotJsonStartsEmptyWithOneLogLine) {
  test::TempFolders folders;
  QFile raw(QDir(folders.get().appSupport).filePath("slam_firmware"));
  ASSERT_TRUE(raw.open(QIODevice::WriteOnly));
  raw.write("{not json");
  // Closing writes out the buffered bytes, so the store finds them when it loads.
  raw.close();
  SlamFirmwareStore store;
  ASSERT_TRUE(test::await(store.init()).has_value());
  EXPECT_FALSE(store.getSoftwareVersion(SlamFirmwareType::pellar).has_value());
  EXPECT_EQ(test::logLines(folders.get().appSupport).filter("SlamFirmwareStore").size(), 1);
  store.setSoftwareVersion(SlamFirmwareType::pellar, releaseOf(2, QStringLiteral("x")));
  // The first store is still alive here, so the release must reach the file without waiting for
  // that store to be destroyed.
  SlamFirmwareStore again;
  ASSERT_TRUE(test::await(again.init()).has_value());
  EXPECT_EQ(again.getSoftwareVersion(SlamFirmwareType::pellar), releaseOf(2, QStringLiteral("x")));
}

TEST(SlamFirmwareStore, EntriesOfTheWrongTypesReadAsNothingStored) {
  test::TempFolders folders;
  QFile raw(QDir(folders.get().appSupport).filePath("slam_firmware"));
  ASSERT_TRUE(raw.open(QIODevice::WriteOnly));
  // The container itself is valid JSON, so each entry fails by itself: a number instead of a
  // string, an empty string, a string holding an array, and an object whose version is text.
  raw.write(R"({"pellar":5,"sorvik":"","quillon":"[1]","tormund":"{\"version\":\"x\"}"})");
  raw.close();
  SlamFirmwareStore store;
  ASSERT_TRUE(test::await(store.init()).has_value());
  for (const auto type : allFirmwareTypes) {
    EXPECT_FALSE(store.getSoftwareVersion(type).has_value()) << firmwareKey(type).toStdString();
  }
}

}  // namespace
}  // namespace veyrun
