/*
 * Checks how Global starts up and keeps account, store and path state, reading the effects back
 * from temporary folders, a preferences file and a map of secrets. The usual path is to plant the
 * stored state, build a Global through makeGlobal, await init and then compare getters, files and
 * log lines. Planting comes first because init acts on what it finds. The object store settles
 * separately from init, so the store tests also await realmSettled before they look at it.
 * SqliteStoreProvider gives those tests real SQLite failures and counts the openings.
 */
#include "app/Global.h"

#include <tuple>

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include "app/StoreRecovery.h"
#include "support/LogLines.h"
#include "support/TempFolders.h"
#include "support/TestGlobal.h"
#include "support/TestTimeout.h"

namespace veyrun {
namespace {

// Shared by the provider and the store tests, so that the file or folder a test plants is the one
// the provider opens.
const QString storeName = QStringLiteral("default.realm");

// Opens the store file with SQLite, the way the storage layer does: a file that
// SQLite does not recognise is damaged, any other failure is not.
class SqliteStoreProvider final : public LocalStoreProvider {
 public:
  explicit SqliteStoreProvider(QString folder) : folder(std::move(folder)) {}

  QCoro::Task<Result<std::shared_ptr<LocalStore>, StoreOpenCode>> open() override {
    // Counted before anything can fail, so failed attempts are included.
    ++openings;
    const QByteArray path = QDir(folder).filePath(storeName).toUtf8();
    sqlite3* db = nullptr;
    // With the create flag an absent file is no failure: once the damaged one has been set aside,
    // the next opening makes a new store.
    int rc =
        sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, "PRAGMA schema_version", nullptr, nullptr, nullptr);
    const QString message = QString::fromUtf8(sqlite3_errstr(rc));
    // SQLite may hand out a handle even when opening fails, so it is closed on every path; closing
    // null does nothing.
    sqlite3_close(db);
    // A file of garbage ends here with SQLITE_NOTADB. A folder in the file's place gives
    // SQLITE_CANTOPEN and falls through to Unavailable.
    if (rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT)
      co_return failure(StoreOpenCode::Damaged, message);
    if (rc != SQLITE_OK) co_return failure(StoreOpenCode::Unavailable, message);
    co_return std::make_shared<LocalStore>();
  }

  Result<QStringList, StoreRecoveryCode> setDamagedAside() override {
    return setStoreAside(folder, storeName, QDateTime::currentDateTime());
  }

  // Public so that tests can compare the attempts: 2 for a damaged store, 3 for one that cannot
  // open.
  int openings = 0;

 private:
  QString folder;
};

class GlobalTest : public ::testing::Test {
 protected:
  // The argument replaces the local store of the test dependencies, so without one Global gets a
  // null provider. Changes to secrets show in the fixture's map, which outlives a Global held by a
  // test body.
  std::unique_ptr<Global> makeGlobal(std::shared_ptr<LocalStoreProvider> store = {}) {
    GlobalDeps deps = test::globalDeps(folders, secrets);
    deps.localStore = std::move(store);
    return std::make_unique<Global>(std::move(deps));
  }
  void setPref(const QString& key, const QString& value) {
    Preferences(folders.path("prefs.ini")).setText(key, value);
  }
  QStringList appLog() const { return test::logLines(folders.get().appSupport); }

  test::TempFolders folders;
  std::map<QString, QString> secrets;
};

// A localEnv of nullopt means the preference is never written, which is a different case from an
// empty string. The name becomes the suffix of the test's name, so it must be unique and hold only
// letters, digits or underscores.
struct EnvCase {
  const char* name;
  std::optional<QString> localEnv;
  Env env;
  const char* airportUrl;
};

class GlobalEnvTest : public GlobalTest, public ::testing::WithParamInterface<EnvCase> {};

TEST_P(GlobalEnvTest, choosesEnvironmentAndAddresses) {
  if (GetParam().localEnv) setPref("localEnv", *GetParam().localEnv);
  auto global = makeGlobal();
  test::await(global->init());
  EXPECT_EQ(global->env(), GetParam().env);
  EXPECT_EQ(global->airportUrl(), GetParam().airportUrl);
  // The MQTT and cloud addresses are checked by shape alone, with the same expectation for every
  // row.
  EXPECT_TRUE(global->iotUrl().startsWith("mqtt://"));
  EXPECT_TRUE(global->iotUrl().endsWith(":2883"));
  EXPECT_TRUE(global->cloudUrl().endsWith("/v2"));
}

// Only the exact lower-case values dev and local leave production; "DEV" and "staging" fall back
// to it. DEV and LOCAL share one airport address, so the env check is what tells them apart.
INSTANTIATE_TEST_SUITE_P(
    Rows, GlobalEnvTest,
    ::testing::Values(
        EnvCase{"absent", std::nullopt, Env::PROD, "https://cloud.orvelrobotics.com/aiot"},
        EnvCase{"empty", "", Env::PROD, "https://cloud.orvelrobotics.com/aiot"},
        EnvCase{"other", "staging", Env::PROD, "https://cloud.orvelrobotics.com/aiot"},
        EnvCase{"upper", "DEV", Env::PROD, "https://cloud.orvelrobotics.com/aiot"},
        EnvCase{"dev", "dev", Env::DEV, "http://test.orvelrobotics.com/aiot"},
        EnvCase{"local", "local", Env::LOCAL, "http://test.orvelrobotics.com/aiot"},
        EnvCase{"prod", "prod", Env::PROD, "https://cloud.orvelrobotics.com/aiot"}),
    [](const auto& info) { return std::string(info.param.name); });

// An underscore is accepted and normalised, so zh_TW becomes zh-TW, while a bare zh matches no
// supported locale and gives en. An unknown code still returns true; only an absent preference
// returns false.
TEST_F(GlobalTest, restoresStoredLocaleAndFallsBackToEnglish) {
  struct Row {
    QString stored;
    QString expected;
  };
  for (const Row& row :
       {Row{"zh-CN", "zh-CN"}, Row{"zh_TW", "zh-TW"}, Row{"xx-YY", "en"}, Row{"zh", "en"}}) {
    setPref("languageCode", row.stored);
    auto global = makeGlobal();
    ASSERT_TRUE(global->initLocale()) << row.stored.toStdString();
    EXPECT_EQ(global->locale()->languageTag(), row.expected) << row.stored.toStdString();
  }
  Preferences(folders.path("prefs.ini")).remove("languageCode");
  EXPECT_FALSE(makeGlobal()->initLocale());
}

TEST_F(GlobalTest, userWithoutPhoneOrEmailIsSignedOutAndSecretsRemoved) {
  secrets["userData"] = R"({"id":"7","phone":"","email":""})";
  secrets["airPortToken"] = "tok-123";
  auto global = makeGlobal();
  int logouts = 0;
  // Subscribed before init, because the sign-out happens during start-up. The comparison adds 1
  // for a logout and 0 for another status.
  auto sub =
      global->loginStatus().listen([&](LoginStatus s) { logouts += s == LoginStatus::logout; });
  test::await(global->init());
  // The event may be delivered after init has completed, hence the wait.
  ASSERT_TRUE(test::waitUntil([&] { return logouts == 1; }));
  EXPECT_FALSE(global->user());
  EXPECT_FALSE(global->isLogin());
  EXPECT_FALSE(secrets.contains("userData"));
  EXPECT_FALSE(secrets.contains("airPortToken"));
  EXPECT_EQ(appLog().filter(" 退出登录").size(), 1);
}

TEST_F(GlobalTest, unreadableUserRecordStartsSignedOutWithOneLogLine) {
  secrets["userData"] = "not json {";
  auto global = makeGlobal();
  test::await(global->init());
  EXPECT_FALSE(global->user());
  EXPECT_EQ(appLog().filter("Global::initUser").size(), 1);
}

TEST_F(GlobalTest, signedInUserKeepsTokenOutOfLogsAndPreferences) {
  secrets["userData"] = R"({"id":"7","phone":"13800000000","token":"tok-secret-9"})";
  secrets["airPortToken"] = "tok-secret-9";
  auto global = makeGlobal();
  test::await(global->init());
  ASSERT_TRUE(global->isLogin());
  EXPECT_EQ(global->accountType(), AccountType::phone);
  const QStringList lines = appLog();
  ASSERT_EQ(lines.filter("APP初始化成功").size(), 1);
  // The phone number is expected in this line, while the token must appear in no line at all.
  EXPECT_TRUE(lines.filter("APP初始化成功").first().contains("phone: 13800000000"));
  EXPECT_TRUE(lines.filter("tok-secret-9").isEmpty());
  QFile prefs(folders.path("prefs.ini"));
  // The preferences file need not exist. An unopened QFile reads as empty, so the check below then
  // passes trivially.
  ASSERT_TRUE(!prefs.exists() || prefs.open(QIODevice::ReadOnly));
  EXPECT_FALSE(prefs.readAll().contains("tok-secret-9"));
}

TEST_F(GlobalTest, settingNoTokenRemovesTheSecret) {
  auto global = makeGlobal();
  test::await(global->setToken(QStringLiteral("abc")));
  EXPECT_EQ(secrets.at("airPortToken"), "abc");
  // nullopt erases the key instead of storing an empty secret, and the token held in memory goes
  // with it.
  test::await(global->setToken(std::nullopt));
  EXPECT_FALSE(secrets.contains("airPortToken"));
  EXPECT_FALSE(global->token());
}

TEST_F(GlobalTest, emailUserGetsEmailAccountType) {
  auto global = makeGlobal();
  User user;
  user.id = "1";
  user.email = QStringLiteral("a@b.c");
  global->setUser(user);
  EXPECT_EQ(global->accountType(), AccountType::email);
  ASSERT_TRUE(global->user());
}

TEST_F(GlobalTest, damagedStoreIsSetAsideNotDeletedAndReopened) {
  const QString storePath = QDir(folders.get().appSupport).filePath(storeName);
  QFile damaged(storePath);
  ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
  // Without the SQLite header these bytes are no database, and their exact content lets the test
  // prove that the set-aside file is unchanged.
  const QByteArray garbage(8192, 'x');
  damaged.write(garbage);
  damaged.close();

  auto provider = std::make_shared<SqliteStoreProvider>(folders.get().appSupport);
  auto global = makeGlobal(provider);
  test::await(global->init());
  // By now the first opening has reported Damaged, the file has been renamed and the second
  // opening has created a new store, which makes 2 openings.
  test::await(global->realmSettled());

  EXPECT_TRUE(global->realm());
  EXPECT_EQ(provider->openings, 2);
  const QStringList aside =
      QDir(folders.get().appSupport).entryList({storeName + ".damaged-*"}, QDir::Files);
  ASSERT_EQ(aside.size(), 1);
  QFile kept(QDir(folders.get().appSupport).filePath(aside.first()));
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), garbage) << "the damaged store must be kept as it was";
  const QStringList lines = appLog();
  EXPECT_EQ(lines.filter("初始化数据库失败").size(), 1);
  EXPECT_TRUE(lines.filter("数据库迁移成功").isEmpty()) << "no false success line";
}

// An Unavailable store must never be set aside, since its data may be intact. Three openings fail,
// each leaves one log line, and realmRetries counts the first attempt too, so it also reads 3.
TEST_F(GlobalTest, storeThatCannotOpenIsTriedThreeTimesAndKept) {
  // A folder in place of the store file: SQLite cannot open it, but it is not damaged.
  ASSERT_TRUE(QDir(folders.get().appSupport).mkdir(storeName));
  auto provider = std::make_shared<SqliteStoreProvider>(folders.get().appSupport);
  auto global = makeGlobal(provider);
  test::await(global->init());
  test::await(global->realmSettled());

  EXPECT_FALSE(global->realm());
  EXPECT_EQ(provider->openings, 3);
  EXPECT_EQ(global->realmRetries(), 3);
  EXPECT_EQ(appLog().filter("初始化数据库失败").size(), 3);
  EXPECT_TRUE(QFileInfo(QDir(folders.get().appSupport).filePath(storeName)).isDir());
}

TEST_F(GlobalTest, dataFolderAndConfigBoxLiveUnderApplicationSupport) {
  auto global = makeGlobal();
  test::await(global->init());
  EXPECT_EQ(global->dataPath(), QDir(folders.get().appSupport).filePath("slam"));
  EXPECT_TRUE(QFileInfo(global->dataPath()).isDir());
  global->getConfig().setText("k", "v");
  // Writes the box out now, so that the file can be looked for on disk.
  ASSERT_TRUE(global->getConfig().sync());
  EXPECT_TRUE(QFile::exists(QDir(folders.get().appSupport).filePath("config/defConfig.ini")));
}

TEST_F(GlobalTest, copiesCoordinateDatabaseOnceAndHandsItOn) {
  QFile source(folders.path("proj-source.db"));
  ASSERT_TRUE(source.open(QIODevice::WriteOnly));
  source.write("proj");
  source.close();
  GlobalDeps deps = test::globalDeps(folders, secrets);
  deps.settings.projDbSource = source.fileName();
  QString handedOn;
  // Records the path it is given, which must be the copy in the data folder and not the source.
  // The captured variable is declared before global and so outlives it.
  deps.initGcpDb = [&](QString path) -> QCoro::Task<> {
    handedOn = path;
    co_return;
  };
  Global global(std::move(deps));
  test::await(global.init());
  EXPECT_EQ(handedOn, QDir(global.dataPath()).filePath("proj.db"));
  QFile copied(handedOn);
  ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
  EXPECT_EQ(copied.readAll(), "proj");
}

TEST_F(GlobalTest, replacesACopyThatDiffersFromTheAssetAndKeepsOneWithoutAnAsset) {
  QFile source(folders.path("proj-asset.db"));
  ASSERT_TRUE(source.open(QIODevice::WriteOnly));
  source.write("asset bytes");
  source.close();
  const QString copy = QDir(folders.get().appSupport).filePath("slam/proj.db");
  // The slam folder is made by hand because the copy is planted before any init has run.
  ASSERT_TRUE(QDir().mkpath(QFileInfo(copy).path()));
  // Three rows: a copy that differs is replaced, an equal one keeps its bytes, and with no source
  // file the old copy stays.
  for (const auto& [sourcePath, old, expected] :
       {std::tuple{source.fileName(), QByteArray("an earlier run's other database"),
                   QByteArray("asset bytes")},
        std::tuple{source.fileName(), QByteArray("asset bytes"), QByteArray("asset bytes")},
        std::tuple{folders.path("missing.db"), QByteArray("kept"), QByteArray("kept")}}) {
    QFile earlier(copy);
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly | QIODevice::Truncate));
    earlier.write(old);
    earlier.close();
    GlobalDeps deps = test::globalDeps(folders, secrets);
    deps.settings.projDbSource = sourcePath;
    int opened = 0;
    deps.initGcpDb = [&](QString) -> QCoro::Task<> {
      ++opened;
      co_return;
    };
    Global global(std::move(deps));
    test::await(global.init());
    QFile now(copy);
    ASSERT_TRUE(now.open(QIODevice::ReadOnly));
    EXPECT_EQ(now.readAll(), expected) << old.toStdString();
    // The database is handed on once in every row, even when the asset is missing.
    EXPECT_EQ(opened, 1);
    // No partial copy may stay beside the finished one.
    EXPECT_FALSE(QFile::exists(copy + ".part"));
  }
}

// With the policy agreed, init yields an identity whose 32-character id is also stored under
// deviceId.
TEST_F(GlobalTest, consentGivesDeviceIdentity) {
  setPref("isAgreedPolicy", "1");
  auto global = makeGlobal();
  test::await(global->init());
  ASSERT_TRUE(global->phoneDevice());
  EXPECT_EQ(global->phoneDevice()->id.size(), 32);
  EXPECT_EQ(global->prefs().text("deviceId"), global->phoneDevice()->id);
}

}  // namespace
}  // namespace veyrun
