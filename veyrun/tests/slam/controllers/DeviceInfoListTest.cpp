/*
 * Checks that text DeviceInfoList cannot read as a list is not lost: it must survive under a
 * separate key, a log line must name that key, and work goes on with a fresh list. The fixture
 * plants raw text through Preferences, acts through the list, then inspects the preference file
 * and the log.
 */
#include "slam/controllers/DeviceInfoList.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

#include <gtest/gtest.h>

#include "app/Preferences.h"
#include "support/LogLines.h"
#include "support/TempFolders.h"
#include "support/TestTimeout.h"

namespace veyrun {
namespace {

using test::await;

class DeviceInfoListTest : public ::testing::Test {
 protected:
  // The keys kept beside the list, read from the preference file itself.
  [[nodiscard]] QStringList keptKeys() {
    // The keys are listed through a separate QSettings on the file, so values prefs still holds
    // have to be written out first.
    static_cast<void>(prefs.sync());
    QStringList kept;
    const QSettings file(folders.path("prefs.ini"), QSettings::IniFormat);
    for (const QString& key : file.allKeys()) {
      if (key.startsWith(QString::fromLatin1(DeviceInfoList::unreadableKeyPrefix))) kept << key;
    }
    return kept;
  }
  [[nodiscard]] QStringList keptLines() const {
    return test::logLines(folders.get().appSupport).filter("kept under");
  }

  test::TempFolders folders;
  Preferences prefs{folders.path("prefs.ini")};
  DeviceInfoList list{prefs};
};

TEST_F(DeviceInfoListTest, anUnreadableStoredListIsKeptAsideAndTheNewListStartsEmpty) {
  struct Row {
    const char* name;
    const char* stored;
  };
  const Row rows[] = {
      {"not JSON", "{oops"},
      {"an object", R"({"sn":"PELLAR220400001"})"},
      {"a number", "7"},
      {"cut short", R"([{"sn":"PELLAR220400001")"},
  };
  const QJsonObject entry{{"device_type", "PELLAR"}, {"id", "id-1"}, {"sn", "PELLAR220400002"}};
  // Log lines pile up while the kept keys are cleared for each row: after the third row one key
  // but three lines are expected.
  int moves = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    for (const QString& key : keptKeys()) prefs.remove(key);
    prefs.setText(DeviceInfoList::key, QString::fromUtf8(row.stored));

    const auto written = await(list.saveEntry(entry));
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(list.entries(), QJsonArray{entry});
    const QStringList kept = keptKeys();
    ASSERT_EQ(kept.size(), 1) << kept.join(' ').toStdString();
    EXPECT_EQ(prefs.text(kept[0]), QString::fromUtf8(row.stored));
    ++moves;
    ASSERT_TRUE(test::waitUntil([&] { return keptLines().size() == moves; }));
    EXPECT_TRUE(keptLines().last().contains(kept[0]));
  }

  // A readable list is changed in place: nothing is moved, nothing is logged.
  for (const QString& key : keptKeys()) prefs.remove(key);
  ASSERT_TRUE(await(list.removeUploaded({entry})).has_value());
  EXPECT_EQ(prefs.text(DeviceInfoList::key), "[]");
  EXPECT_TRUE(keptKeys().isEmpty());
  // An absence cannot be polled for, so a stray line gets 200 ms to appear and the expected
  // outcome is that the wait runs out.
  EXPECT_FALSE(
      test::waitUntil([&] { return keptLines().size() > moves; }, std::chrono::milliseconds(200)));
}

TEST_F(DeviceInfoListTest, removingUploadedEntriesKeepsAnUnreadableListToo) {
  prefs.setText(DeviceInfoList::key, QStringLiteral("not a list"));
  // Even with nothing to remove, the stored text is replaced by an empty list, so the old text has
  // to be set aside here as well.
  ASSERT_TRUE(await(list.removeUploaded({})).has_value());
  EXPECT_EQ(prefs.text(DeviceInfoList::key), "[]");
  const QStringList kept = keptKeys();
  ASSERT_EQ(kept.size(), 1);
  EXPECT_EQ(prefs.text(kept[0]), "not a list");
}

}  // namespace
}  // namespace veyrun
