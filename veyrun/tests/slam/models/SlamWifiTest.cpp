/*
 * Checks the name lists that tell whether an access point belongs to a pellar, sorvik or quillon
 * device, and how they are kept in Preferences. The lists start from the maker's table, can be
 * replaced with setLists, and are saved as one JSON text under a single key. Loading is all or
 * nothing: one bad part leaves every list as it was.
 */
#include "slam/models/SlamWifi.h"

#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "slam/models/FlavorSlam.h"
#include "support/LogLines.h"
#include "support/TempFolders.h"

namespace veyrun {
namespace {

const QString key = QStringLiteral("SLAM_WIFI_CONFIG");

class SlamWifiTest : public ::testing::Test {
 protected:
  // Must be declared before prefs, whose initialiser asks it for a path; members are built in this
  // order and destroyed in reverse, so the folder also outlives prefs.
  test::TempFolders folders;
  Preferences prefs{folders.path("prefs.ini")};
  SlamWifi wifi = SlamWifi::fromTable(FlavorSlam::orvel());
};

// The is... tests ignore case and find an entry anywhere in the name, as in my-QUILLON, whereas
// contains wants an exact entry. Tormund is in the maker's table but in none of the lists.
TEST_F(SlamWifiTest, makerTableGivesTheFamilyLists) {
  EXPECT_EQ(wifi.pellar(), QStringList({"pellar", "wdn47p"}));
  EXPECT_EQ(wifi.sorvik(), QStringList({"sorvik"}));
  EXPECT_EQ(wifi.quillon(), QStringList({"quillon"}));
  EXPECT_EQ(wifi.values(), QStringList({"pellar", "wdn47p", "sorvik", "quillon"}));
  EXPECT_TRUE(wifi.isSlam("PELLAR_1234"));
  EXPECT_TRUE(wifi.isQuillon("my-QUILLON"));
  EXPECT_FALSE(wifi.isSlam("tormund_1"));
  EXPECT_TRUE(wifi.contains("wdn47p"));
  EXPECT_FALSE(wifi.contains("WDN47P"));
}

// The name is lowered before the search but the entry is not, so entries have to be given in lower
// case.
TEST_F(SlamWifiTest, anEntryWithCapitalsNeverMatches) {
  wifi.setLists({"Pellar"}, {}, {});
  EXPECT_FALSE(wifi.isPellar("Pellar_1"));
  EXPECT_FALSE(wifi.isPellar("pellar_1"));
}

TEST_F(SlamWifiTest, savedListsLoadBackUnchangedThroughAFile) {
  wifi.setLists({"a", "b"}, {"c"}, {"d", "é"});
  ASSERT_TRUE(wifi.saveToLocal(prefs));
  // Key order is part of the expected text: a QJsonObject sorts its keys and would put quillon
  // before sorvik. The é is stored as itself, not as an escape.
  EXPECT_EQ(*prefs.text(key), R"({"pellar":["a","b"],"sorvik":["c"],"quillon":["d","é"]})");

  // A second Preferences on the same path shows that the lists reached the file.
  const Preferences reopened(folders.path("prefs.ini"));
  SlamWifi loaded = SlamWifi::fromTable(FlavorSlam::orvel());
  ASSERT_TRUE(loaded.updateFromLocal(reopened));
  EXPECT_EQ(loaded, wifi);
}

TEST_F(SlamWifiTest, noStoredValueChangesNothing) {
  const SlamWifi before = wifi;
  // Nothing stored counts as success, unlike a stored value that cannot be read.
  EXPECT_TRUE(wifi.updateFromLocal(prefs));
  EXPECT_EQ(wifi, before);
}

struct BadValue {
  const char* name;
  const char* stored;
};

// SlamWifiTest already derives from Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class SlamWifiBadValueTest : public SlamWifiTest, public ::testing::WithParamInterface<BadValue> {};

TEST_P(SlamWifiBadValueTest, keepsEveryListAndLogsOneLine) {
  prefs.setText(key, QString::fromUtf8(GetParam().stored));
  const SlamWifi before = wifi;
  EXPECT_FALSE(wifi.updateFromLocal(prefs));
  EXPECT_EQ(wifi, before);
  const QStringList lines = test::logLines(folders.get().appSupport);
  ASSERT_EQ(lines.size(), 1);
  EXPECT_TRUE(lines[0].contains("E SlamWifi::updateFromLocal")) << lines[0].toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SlamWifiBadValueTest,
    ::testing::Values(BadValue{"notJson", "{pellar"}, BadValue{"notObject", "[1]"},
                      // the first key is good: it must not be replaced alone
                      BadValue{"laterKeyNotArray", R"({"pellar":["x"],"sorvik":"y","quillon":[]})"},
                      BadValue{"nonText", R"({"pellar":["x"],"sorvik":[1],"quillon":[]})"},
                      BadValue{"keyMissing", R"({"pellar":["x"],"sorvik":[]})"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace veyrun
