// The CORS configuration on the module's real stores, with the encrypted store's key in a real
// keyring (private session): the seeded casters, caster changes, accounts, the mount-point
// history and the last choice with its older form.
#include "kavo/data/config/CorsConfig.h"

#include <gtest/gtest.h>

#include <QTest>

#include "app/KeychainSecureStore.h"
#include "common/support/SqliteShell.h"
#include "kavo/data/config/KavoConfigManager.h"
#include "support/TempFolders.h"
#include "support/TestTimeout.h"
#include "utils/LogCapture.h"

namespace kavo::test {
namespace {

using veyrun::test::await;

// Each test starts from empty folders and its own preferences file. The configuration is loaded on
// the first call of cors(), so a test can put a log capture or stored entries in place beforehand.
class CorsConfigTest : public ::testing::Test {
 protected:
  // Loads once through the manager and then hands back the same object, so changes made by one
  // call are seen by the next.
  CorsConfig& cors() {
    if (!loaded) {
      auto got = await(manager.getConfig<CorsConfig>());
      EXPECT_TRUE(got) << (got ? "" : got.error().detail.toStdString());
      loaded = got ? *got : nullptr;
    }
    return *loaded;
  }
  // One "name|host|port" text per caster, in the order servers() gives them, so a single
  // comparison covers both content and order.
  QStringList labels() {
    QStringList names;
    auto all = cors().servers();
    EXPECT_TRUE(all);
    for (const CorsServer& server : *all) {
      names.append(server.name + "|" + server.host + "|" + QString::number(server.port));
    }
    return names;
  }

  // The order counts: the preferences file lies in the folders, and the manager is built on the
  // preferences and the keychain. Destruction runs the other way, with the manager ending before
  // what it uses.
  veyrun::test::TempFolders folders;
  veyrun::Preferences preferences{folders.path("prefs.ini")};
  veyrun::KeychainSecureStore keychain;
  KavoConfigManager manager{preferences, &keychain, "caster.test"};
  CorsConfig* loaded = nullptr;
};

TEST_F(CorsConfigTest, aFreshInstallationSeedsTheTwoCastersInOrder) {
  // Must exist before labels(), whose first call loads the configuration and writes the expected
  // line.
  veyrun::test::LogCapture log("kavo.config");
  EXPECT_EQ(labels(), (QStringList{QStringLiteral("千寻定位 CGCS2000|caster.test|8003"),
                                   QStringLiteral("千寻位置 WGS84|caster.test|8002")}));
  EXPECT_EQ(log.lines(), QStringList{"config.servers.isEmpty: false"});
  const auto rows = veyrun::test::sqliteShell(folders.path("support") + "/kavo/kavo.realm",
                                              "select name, port from CorsServer");
  EXPECT_EQ(rows.out, QStringLiteral("千寻定位 CGCS2000|8003\n千寻位置 WGS84|8002"));
  auto last = await(cors().lastCorsSettings());
  ASSERT_TRUE(last);
  EXPECT_EQ(*last, std::nullopt);

  // Deleting every caster brings both back at the next start.
  ASSERT_TRUE(await(cors().deleteServer(QStringLiteral("千寻定位 CGCS2000"))));
  ASSERT_TRUE(await(cors().deleteServer(QStringLiteral("千寻位置 WGS84"))));
  // A second instance is loaded directly because cors() would return the one already in memory,
  // and the seeding belongs to loading.
  auto again = CorsConfig::load(preferences, keychain, "caster.test");
  ASSERT_TRUE(again);
  EXPECT_EQ((*again)->servers()->size(), 2u);
}

TEST_F(CorsConfigTest, setServerTrimsAndReplacesTheCasterOfThatLabel) {
  // The label is trimmed before it is compared. With its blanks it would match no caster and be
  // added as a third; instead the WGS84 entry changes and keeps its second place.
  auto set = await(cors().setServer(" host.example ", QStringLiteral(" 千寻位置 WGS84 "), 2101));
  ASSERT_TRUE(set);
  EXPECT_EQ(set->name, QStringLiteral("千寻位置 WGS84"));
  EXPECT_EQ(labels(), (QStringList{QStringLiteral("千寻定位 CGCS2000|caster.test|8003"),
                                   QStringLiteral("千寻位置 WGS84|host.example|2101")}));
  ASSERT_TRUE(await(cors().setServer("other", "Mine", 2102)));
  EXPECT_EQ(labels().size(), 3);
}

TEST_F(CorsConfigTest, deletingAnUnknownLabelFailsAndDeletesNothing) {
  // The error tells the caller that the label matched nothing, unlike the mount-point history,
  // where removing an unknown name succeeds.
  auto deleted = await(cors().deleteServer("no such caster"));
  ASSERT_FALSE(deleted);
  EXPECT_EQ(deleted.error().code, CorsConfigError::notFound);
  EXPECT_EQ(labels().size(), 2);
}

TEST_F(CorsConfigTest, serverChangesSendTheWholeListFirstAndAfterEveryChange) {
  // Called for its effect: it loads the configuration, which seeds the two casters.
  cors();
  QTest::qWait(50);  // the seeding's own change notice goes by first
  std::vector<std::size_t> sizes;
  // Collects only the length of each list: 2 for the list sent at the start, 3 after "Third" is
  // added.
  auto listening = cors().serverChanges(
      [&](const std::vector<CorsServer>& servers) { sizes.push_back(servers.size()); });
  ASSERT_TRUE(listening);
  ASSERT_TRUE(veyrun::test::waitUntil([&] { return !sizes.empty(); }));
  ASSERT_TRUE(await(cors().setServer("h", "Third", 1)));
  ASSERT_TRUE(veyrun::test::waitUntil([&] { return sizes.size() == 2; }));
  EXPECT_EQ(sizes, (std::vector<std::size_t>{2, 3}));
  // Nothing may arrive after this. The short wait below gives a late notice the time to show up
  // before the count is checked.
  listening->cancel();
  ASSERT_TRUE(await(cors().deleteServer("Third")));
  QTest::qWait(50);
  EXPECT_EQ(sizes.size(), 2u);
}

TEST_F(CorsConfigTest, twoQuickSavesOfANewHostLeaveOneAccountWithTheSecondPassword) {
  // Both saves start before either is awaited. Since the host is new, two saves that looked for an
  // account at the same moment would both find none and add one each; they must run one after the
  // other, with the later password left standing.
  auto first = cors().saveAccount("caster.host", "rover", "old-pass");
  auto second = cors().saveAccount("caster.host", "rover", "new-pass");
  auto a = await(std::move(first));
  auto b = await(std::move(second));
  ASSERT_TRUE(a && b);
  auto account = await(cors().getAccount("caster.host"));
  ASSERT_TRUE(account && *account);
  EXPECT_EQ((*account)->username, "rover");
  EXPECT_EQ((*account)->password, "new-pass");
  // One record, in the encrypted store only.
  auto opened = await(cors().encryptedRealm());
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->store->all<CorsServerAccount>()->size(), 1u);
  EXPECT_EQ(opened->store->all<Account>()->size(), 1u);
  // The dump holds the whole content of the plain store as text, so the password would show up
  // whichever table it had slipped into.
  const auto plain =
      veyrun::test::sqliteShell(folders.path("support") + "/kavo/kavo.realm", ".dump");
  EXPECT_FALSE(plain.out.contains("new-pass"));
  // A host that differs by a trailing blank has none.
  auto other = await(cors().getAccount("caster.host "));
  ASSERT_TRUE(other);
  EXPECT_EQ(*other, std::nullopt);
}

TEST_F(CorsConfigTest, alreadyDuplicatedRecordsUseTheFirstOne) {
  // The duplicates are written straight into the store, since saveAccount() leaves one record per
  // host and could not produce them.
  auto opened = await(cors().encryptedRealm());
  ASSERT_TRUE(opened);
  ASSERT_TRUE(opened->store->write([](veyrun::StoreWriter& w) -> veyrun::StoreResult<void> {
    for (const char* password : {"first", "second"}) {
      auto account = w.add(Account{"rover", password});
      if (!account) return tl::unexpected(account.error());
      // The empty Account only carries the row of the account just added; the record points to it
      // through that row.
      CorsServerAccount record{"dup.host", Account{}};
      record.account->row = account->toLongLong();
      if (auto put = w.put(record); !put) return put;
    }
    return {};
  }));
  EXPECT_EQ((*await(cors().getAccount("dup.host")))->password, "first");
  ASSERT_TRUE(await(cors().saveAccount("dup.host", "rover", "third")));
  EXPECT_EQ((*await(cors().getAccount("dup.host")))->password, "third");
  std::vector<QString> passwords;
  const auto accounts = opened->store->all<Account>();
  ASSERT_TRUE(accounts);
  for (const Account& account : *accounts) passwords.push_back(account.password);
  // Saving rewrites the first account in place. The second stays as it was, and no third one
  // appears.
  EXPECT_EQ(passwords, (std::vector<QString>{"third", "second"}));
}

TEST_F(CorsConfigTest, theMountPointHistoryKeepsOneEntryPerNameWithItsLatestTime) {
  ASSERT_TRUE(await(cors().updateMountPointHistory("RTCM33")));
  ASSERT_TRUE(await(cors().updateMountPointHistory("AUTO")));
  const auto firstTime = cors().mountPointHistories()->front().saveTime;
  // Saved times must differ for the strict comparison below; without the pause both updates could
  // fall into the same millisecond.
  QTest::qWait(5);
  ASSERT_TRUE(await(cors().updateMountPointHistory("RTCM33")));
  auto all = cors().mountPointHistories();
  ASSERT_TRUE(all);
  // Three updates with two names leave two entries, as the repeated name only gets a new time.
  ASSERT_EQ(all->size(), 2u);
  EXPECT_EQ(all->front().name, "RTCM33");
  EXPECT_GT(*all->front().saveTime, *firstTime);
  ASSERT_TRUE(await(cors().removeMountPointHistory("RTCM33")));
  ASSERT_TRUE(await(cors().removeMountPointHistory("never there")));
  EXPECT_EQ(cors().mountPointHistories()->size(), 1u);
}

TEST_F(CorsConfigTest, theLastChoiceIsStoredInKeyOrderAndAnnounced) {
  int notices = 0;
  auto listening = cors().changed([&](CorsConfig&) { ++notices; });
  cors().saveLastSettings(CorsSettings{.server = QStringLiteral("千寻位置 WGS84"),
                                       .mountPointMode = MountPointInputMode::manual,
                                       .mountPointName = "RTCM33"});
  // Read right after the call, with no wait, so the text must be in the preferences when
  // saveLastSettings() returns. The whole string is compared, which also fixes the key order:
  // server, mode, name.
  EXPECT_EQ(
      preferences.text("config_cors.last_settings"),
      QStringLiteral(
          R"({"server":"千寻位置 WGS84","mountPointMode":"manual","mountPointName":"RTCM33"})"));
  // The notice comes through the event loop, unlike the stored text, so it has to be waited for.
  ASSERT_TRUE(veyrun::test::waitUntil([&] { return notices == 1; }));
  auto last = await(cors().lastCorsSettings());
  ASSERT_TRUE(last && *last);
  EXPECT_EQ((*last)->mountPointMode, MountPointInputMode::manual);
  EXPECT_EQ((*last)->mountPointName, "RTCM33");
}

TEST_F(CorsConfigTest, anOlderLastServerLabelIsMovedIntoTheNewForm) {
  // Both forms are present on purpose, to show which one counts. The older label wins, and the
  // newer entry is replaced as a whole: neither its server "x" nor its mount point "M" survives.
  preferences.setText("config_cors.last_settings",
                      R"({"server":"x","mountPointMode":"auto","mountPointName":"M"})");
  preferences.setText("config_cors.last_server_label", QStringLiteral("千寻位置 WGS84"));
  auto last = await(cors().lastCorsSettings());
  ASSERT_TRUE(last && *last);
  EXPECT_EQ(**last, (CorsSettings{.server = QStringLiteral("千寻位置 WGS84"),
                                  .mountPointMode = MountPointInputMode::auto_,
                                  .mountPointName = ""}));
  // Removing the older key makes the move happen once; if it stayed, each read would overwrite a
  // newer choice.
  EXPECT_EQ(preferences.text("config_cors.last_server_label"), std::nullopt);
  EXPECT_EQ(
      preferences.text("config_cors.last_settings"),
      QStringLiteral(R"({"server":"千寻位置 WGS84","mountPointMode":"auto","mountPointName":""})"));
  auto next = await(cors().lastCorsSettings());
  ASSERT_TRUE(next && *next);
  EXPECT_EQ(**next, **last);
}

TEST_F(CorsConfigTest, anUnreadableLastChoiceIsADecodingError) {
  // In turn: no JSON at all, no server, no mount-point name, an unknown mode, and an array in
  // place of an object. Each gives the decode error and not an empty choice, which would look like
  // a first start.
  for (const char* text :
       {"not json", R"({"mountPointName":"M","mountPointMode":"auto"})",
        R"({"server":"S","mountPointMode":"auto"})",
        R"({"server":"S","mountPointMode":"x","mountPointName":"M"})", R"(["server"])"}) {
    preferences.setText("config_cors.last_settings", text);
    auto last = await(cors().lastCorsSettings());
    ASSERT_FALSE(last) << text;
    EXPECT_EQ(last.error().code, CorsConfigError::decode) << text;
  }
}

TEST_F(CorsConfigTest, aLegacyAccountInTheKeyringIsReadAndNamesOnlyItsUser) {
  // Older accounts lie in the keyring as JSON text under the caster's host name.
  ASSERT_TRUE(await(keychain.write("legacy.caster", R"({"username":"rover","password":"pw-9"})")));
  // A null password is allowed and must come back as nullopt, distinct from an empty text.
  ASSERT_TRUE(await(keychain.write("legacy.nopass", R"({"username":"walker","password":null})")));
  auto stored = await(keychain.read("legacy.caster"));
  ASSERT_TRUE(stored && *stored);
  auto account = JsonAccount::fromJsonText((*stored)->toUtf8());
  ASSERT_TRUE(account);
  EXPECT_EQ(account->username, "rover");
  EXPECT_EQ(account->password, "pw-9");
  // The text form leaves the password out, so an account can be logged without revealing it.
  EXPECT_EQ(account->toString(), "JsonAccount{username: rover}");
  // The older entry is read first and then saved through the ordinary call; after that
  // getAccount() finds it in the encrypted store.
  auto moved = await(cors().saveAccount("legacy.caster", account->username,
                                        account->password.value_or(QString())));
  ASSERT_TRUE(moved);
  EXPECT_EQ((*await(cors().getAccount("legacy.caster")))->password, "pw-9");

  auto noPass = JsonAccount::fromJsonText((*await(keychain.read("legacy.nopass")))->toUtf8());
  ASSERT_TRUE(noPass);
  EXPECT_EQ(noPass->password, std::nullopt);
  // The user name is required: without one the text is refused, while a missing password value is
  // not an error.
  EXPECT_FALSE(JsonAccount::fromJsonText(R"({"password":"p"})"));
}

}  // namespace
}  // namespace kavo::test
