// The server-add page's form and list, the mount-point history and the dialog rows' texts, on
// the module's stores in a temporary folder with the sealed store's key in a real keyring.
#include "kavo/ui/settings/cors/CorsServerCubits.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QTimeZone>

#include "app/KeychainSecureStore.h"
#include "app/Preferences.h"
#include "kavo/data/config/CorsConfig.h"
#include "kavo/data/config/KavoConfigManager.h"
#include "kavo/ui/settings/cors/MountPointText.h"
#include "support/TempFolders.h"
#include "support/TestTimeout.h"

namespace kavo::test {
namespace {

using veyrun::test::await;
using veyrun::test::waitUntil;

// Holds real stores on a temporary folder for the cubits that the tests create. Members are built
// top to bottom: preferences needs the folder's path, and configs takes preferences and the
// keychain's address, so a new member goes below those it uses.
class CorsServerCubitsTest : public ::testing::Test {
 protected:
  CorsConfig& cors() {
    auto got = await(configs.getConfig<CorsConfig>());
    EXPECT_TRUE(got);
    return **got;
  }
  // Puts each server in one string such as "Mine|caster.example|2101", in the order of servers(),
  // so last() is the end of the store's own list.
  QStringList stored() {
    QStringList out;
    const auto all = cors().servers();
    EXPECT_TRUE(all);
    for (const CorsServer& s : *all) {
      out.append(s.name + "|" + s.host + "|" + QString::number(s.port));
    }
    return out;
  }

  veyrun::test::TempFolders folders;
  veyrun::Preferences preferences{folders.path("prefs.ini")};
  veyrun::KeychainSecureStore keychain;
  KavoConfigManager configs{preferences, &keychain, "caster.test"};
};

struct AddCase {
  const char* name;
  QString label;
  QString host;
  QString port;
  bool valid;
};

class CorsServerAddValidTest : public CorsServerCubitsTest,
                               public ::testing::WithParamInterface<AddCase> {};

// The state is read straight after the setters with no wait, so a setter has to update the form
// before it returns.
TEST_P(CorsServerAddValidTest, CheckNeedsALabelAHostAndAPort) {
  CorsServerAddCubit add(configs);
  add.setName(GetParam().label);
  add.setHost(GetParam().host);
  add.setPort(GetParam().port);
  EXPECT_EQ(add.state().isValid(), GetParam().valid) << GetParam().name;
}

// Each failing row spoils one field of the valid row, so a failure points at that field. Blank
// text counts as empty for label and host, and 65536 is one above the largest port, 65535.
INSTANTIATE_TEST_SUITE_P(Fields, CorsServerAddValidTest,
                         ::testing::Values(AddCase{"valid", "Mine", "host", "2101", true},
                                           AddCase{"blankLabel", "   ", "host", "2101", false},
                                           AddCase{"emptyHost", "Mine", "", "2101", false},
                                           AddCase{"blankHost", "Mine", " \t", "2101", false},
                                           AddCase{"emptyPort", "Mine", "host", "", false},
                                           AddCase{"portAboveRange", "Mine", "host", "65536",
                                                   false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CorsServerCubitsTest, AddWritesTrimmedAndReportsOnceWrittenAndAKnownLabelOverwrites) {
  cors();
  CorsServerAddCubit add(configs);
  std::vector<AddNotification> heard;
  // Filled inside the notice, so it shows the store at that very moment. A fresh store has two
  // servers, which puts the new one at index 2, and value(2) gives an empty string instead of
  // asserting if it is missing.
  QStringList storedWhenHeard;
  auto listening = add.listenNotice([&](AddNotification n) {
    heard.push_back(n);
    storedWhenHeard = stored();
  });
  add.setName("  Mine ");
  add.setHost(" caster.example ");
  add.setPort("2101");
  add.addServer();
  ASSERT_TRUE(waitUntil([&] { return !heard.empty(); }));
  EXPECT_EQ(heard, std::vector{AddNotification::success});
  // Reported only once the store has it.
  EXPECT_EQ(storedWhenHeard.value(2), "Mine|caster.example|2101");
  EXPECT_EQ(stored().last(), "Mine|caster.example|2101");
  // The first add stored "  Mine " as "Mine", so this label is the same key. The entry is replaced
  // with the new host and port and the count stays at 3, two initial servers plus one.
  add.setName("Mine");
  add.setHost("other.example");
  add.setPort("2102");
  add.addServer();
  ASSERT_TRUE(waitUntil([&] { return heard.size() == 2; }));
  EXPECT_EQ(stored().size(), 3);
  EXPECT_EQ(stored().last(), "Mine|other.example|2102");
}

TEST_F(CorsServerCubitsTest, AnInvalidFormAddsNothing) {
  cors();
  CorsServerAddCubit add(configs);
  add.setName("Mine");
  add.setHost("caster.example");
  add.setPort("");
  // Empty port text reads as 0, which makes the form invalid.
  EXPECT_EQ(add.state().port, 0);
  add.addServer();
  // There is no event to wait for when nothing should happen, so a fixed pause gives an unwanted
  // write time to show up.
  QTest::qWait(50);
  EXPECT_EQ(stored().size(), 2);
}

TEST_F(CorsServerCubitsTest, ListFollowsTheStoreAndAFailedDeleteIsReported) {
  CorsServerListCubit list(configs);
  ASSERT_TRUE(waitUntil([&] { return list.state().size() == 2; }));
  std::vector<AddNotification> heard;
  auto listening = list.listenNotice([&](AddNotification n) { heard.push_back(n); });
  ASSERT_TRUE(await(cors().setServer("h", "Third", 1)));
  ASSERT_TRUE(waitUntil([&] { return list.state().size() == 3; }));
  list.deleteServer("Third");
  ASSERT_TRUE(waitUntil([&] { return list.state().size() == 2; }));
  EXPECT_TRUE(heard.empty());
  list.deleteServer("no such caster");
  ASSERT_TRUE(waitUntil([&] { return !heard.empty(); }));
  EXPECT_EQ(heard, std::vector{AddNotification::failure});
  // After close the state stays readable but frozen: the store grows to three servers again while
  // the list keeps two.
  list.close();
  ASSERT_TRUE(await(cors().setServer("h", "Fourth", 1)));
  QTest::qWait(50);
  EXPECT_EQ(list.state().size(), 2u);
}

TEST_F(CorsServerCubitsTest, HistoryIsNewestFirstAndASavedNameMovesToTheTop) {
  ASSERT_TRUE(await(cors().updateMountPointHistory("A")));
  // The pauses give the saves distinct times; with equal times the newest-first order would not be
  // settled.
  QTest::qWait(5);
  ASSERT_TRUE(await(cors().updateMountPointHistory("B")));
  QTest::qWait(5);
  ASSERT_TRUE(await(cors().updateMountPointHistory("C")));
  QTest::qWait(5);
  // A is saved first and again last, so four saves leave three entries and A moves from the bottom
  // to the top: A, C, B.
  ASSERT_TRUE(await(cors().updateMountPointHistory("A")));
  MountPointHistoryCubit history(configs);
  const auto names = [&] {
    QStringList out;
    for (const auto& h : history.state()) out.append(h.name);
    return out;
  };
  history.getHistories();
  ASSERT_TRUE(waitUntil([&] { return history.state().size() == 3; }));
  EXPECT_EQ(names(), (QStringList{"A", "C", "B"}));
  history.removeHistory("C");
  ASSERT_TRUE(waitUntil([&] { return history.state().size() == 2; }));
  EXPECT_EQ(names(), (QStringList{"A", "B"}));
  // Removing a name that is not there changes nothing.
  history.removeHistory("none");
  QTest::qWait(50);
  EXPECT_EQ(names(), (QStringList{"A", "B"}));
}

TEST(MountPointHistoryTimeTest, HoursAreOnTheTwelveHourClockWithoutAMarker) {
  // Hour 14 reads as 02, hours 0 and 12 both read as 12, and 9 keeps its leading zero. Without a
  // marker, 02:05:09 may be morning or afternoon.
  const QDate day(2026, 3, 7);
  EXPECT_EQ(historyTimeText(QDateTime(day, QTime(14, 5, 9))), "2026/03/07 02:05:09");
  EXPECT_EQ(historyTimeText(QDateTime(day, QTime(0, 30, 0))), "2026/03/07 12:30:00");
  EXPECT_EQ(historyTimeText(QDateTime(day, QTime(12, 0, 1))), "2026/03/07 12:00:01");
  EXPECT_EQ(historyTimeText(QDateTime(day, QTime(9, 59, 59))), "2026/03/07 09:59:59");
}

struct RowCase {
  const char* name;
  std::optional<QString> index;
  std::optional<QString> data;
  bool fromDevice;
  const char* title;
  const char* detail;
};

class MountPointTextTest : public ::testing::TestWithParam<RowCase> {};

TEST_P(MountPointTextTest, RowsReadWithDashesForMissingFields) {
  MountPointInfo row;
  row.index = GetParam().index;
  row.data = GetParam().data;
  row.isFormDevice = GetParam().fromDevice;
  EXPECT_EQ(MountPointText::title(row), QString::fromLatin1(GetParam().title)) << GetParam().name;
  EXPECT_EQ(MountPointText::detail(row), QString::fromLatin1(GetParam().detail)) << GetParam().name;
}

// Data is split at the semicolons: the second field goes in the title, the first and fourth in the
// detail, so the first row gives "1. MOUNT" and "STR; RTCM 3.2". A receiver's row shows the first
// field alone. "STR;MP1" reads as dashes although its second field is there. A missing index
// becomes " *" with its leading space.
INSTANTIATE_TEST_SUITE_P(
    Rows, MountPointTextTest,
    ::testing::Values(
        RowCase{"caster", "1", "STR;MOUNT;id;RTCM 3.2;x", false, "1. MOUNT", "STR; RTCM 3.2"},
        RowCase{"receiver", "2", "STR;MOUNT;id;RTCM 3.2", true, "2. MOUNT", "STR"},
        RowCase{"noIndex", std::nullopt, "STR;MOUNT;id;RTCM 3.2", true, " *. MOUNT", "STR"},
        RowCase{"typeOnly", "3", "STR", false, "3. --", "--; --"},
        RowCase{"twoFields", "4", "STR;MP1", false, "4. --", "--; --"},
        RowCase{"empty", "5", "", false, "5. --", "--; --"},
        RowCase{"none", "6", std::nullopt, true, "6. --", "--"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kavo::test
