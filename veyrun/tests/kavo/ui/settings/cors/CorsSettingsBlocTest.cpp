// The CORS settings controller over the receiver simulator and a loopback caster, the
// module's stores in a temporary folder with the sealed store's key and the old-version
// accounts in a real keyring (private session).
#include "kavo/ui/settings/cors/CorsSettingsBloc.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTest>

#include "Str2StrCaster.h"
#include "TestCaster.h"
#include "app/KeychainSecureStore.h"
#include "app/Preferences.h"
#include "common/support/SqliteShell.h"
#include "kavo/data/config/CorsConfig.h"
#include "kavo/data/config/KavoConfigManager.h"
#include "kavo/ui/support/SimulatedReceiver.h"
#include "support/TempFolders.h"
#include "support/TestTimeout.h"
#include "utils/LogCapture.h"

namespace kavo::test {
namespace {

using namespace std::chrono_literals;
using veyrun::emulator::ReceiverSimulator;
using veyrun::emulator::TestCaster;
using namespace kavo::cors;

// The XOR checksum of the text between "$" and "*", as Python's standard library computes it.
QString pythonChecksum(const QString& command) {
  // Works out the expected checksum outside the program, so the two do not share code. The command
  // goes in as an argument with no shell between, so "$" and "*" arrive unchanged. The fold starts
  // at 0: a body "AB" gives 0x41 ^ 0x42 and prints "03", two lower-case hex digits.
  QProcess python;
  python.start("/usr/bin/python3",
               {"-c",
                "import sys, functools\n"
                "s = sys.argv[1]\n"
                "body = s[s.index('$') + 1:s.index('*')]\n"
                "print('%02x' % functools.reduce(lambda a, c: a ^ ord(c), body, 0))",
                command});
  EXPECT_TRUE(python.waitForFinished(veyrun_test::scaledMs(20000)));
  return QString::fromLatin1(python.readAllStandardOutput()).trimmed();
}

// A secure store without a secret service behind it.
class NoSecretService final : public veyrun::SecureStore {
 public:
  // Failing is a different answer from a read that succeeds with an empty optional, which means
  // there is no entry. All three operations fail with the same code, so a page given this store
  // can neither find, move nor clear an old account.
  QCoro::Task<veyrun::Result<std::optional<QString>, veyrun::SecureStoreCode>> read(
      QString) override {
    co_return veyrun::failure(veyrun::SecureStoreCode::NoBackend, "no secret service");
  }
  QCoro::Task<veyrun::Result<void, veyrun::SecureStoreCode>> write(QString, QString) override {
    co_return veyrun::failure(veyrun::SecureStoreCode::NoBackend, "no secret service");
  }
  QCoro::Task<veyrun::Result<void, veyrun::SecureStoreCode>> remove(QString) override {
    co_return veyrun::failure(veyrun::SecureStoreCode::NoBackend, "no secret service");
  }
};

// Runs the page controller against a simulated receiver, a loopback caster and real stores. A test
// normally calls openPage, chooses a server, fills the form through events and waits with settle.
// Notices collect in one vector, and the page can be closed and opened again over the same stores
// to see what was kept.
class CorsSettingsBlocTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(caster.listen());
    caster.setAnswer(TestCaster::sourceTable(3));
  }
  // Ends the page while the stores and the receiver it refers to are still alive; it does nothing
  // if the test has closed it already.
  void TearDown() override { closePage(); }

  // Real time for the keyring and sockets, and the stepped clock for the receiver.
  template <class Done>
  bool settle(Done done, std::chrono::milliseconds limit = 10s) {
    // One round waits 1 ms of real time and steps the receiver's clock by 2 ms. The limit counts
    // stepped time, so 100 ms is 50 rounds. A condition that is already true costs no round, and
    // one that stays false makes this a plain pause. The stepped time also counts towards the
    // receiver's time-outs.
    for (auto at = 0ms; at < limit && !done(); at += 2ms) {
      QTest::qWait(1);
      pass(world.clock, 2ms);
    }
    return done();
  }
  CorsConfig& cors() {
    auto got = veyrun::test::await(configs.getConfig<CorsConfig>());
    EXPECT_TRUE(got);
    return **got;
  }
  CorsServer loopbackServer() {
    auto set = veyrun::test::await(cors().setServer("127.0.0.1", "Loopback", caster.port()));
    EXPECT_TRUE(set);
    return *set;
  }

  // A null argument means the real keyring. Notices of an earlier page are dropped first, and the
  // listener is attached before Initialize so that start-up notices are heard too. It returns once
  // the servers are in, while account loads may still be running.
  void openPage(veyrun::SecureStore* oldAccounts = nullptr) {
    notices.clear();
    bloc = std::make_unique<CorsSettingsBloc>(
        CorsSettingsDeps{.receivers = world.receivers,
                         .configs = configs,
                         .oldAccounts = oldAccounts ? *oldAccounts : keychain});
    listening = bloc->listenNotice([this](const CorsNotification& n) { notices.push_back(n); });
    bloc->add(Initialize{});
    ASSERT_TRUE(settle([&] { return !bloc->state().servers.empty(); }));
  }
  void closePage() {
    if (!bloc) return;
    bloc->close();
    bloc.reset();
  }
  const CorsSettingsState& state() const { return bloc->state(); }
  // Looks at everything heard since the last clear, so a test waiting for a second notice of the
  // same type must clear the vector first.
  bool noticed(CorsNotificationType type) const {
    return std::any_of(notices.begin(), notices.end(),
                       [&](const CorsNotification& n) { return n.type == type; });
  }
  // Account notices are skipped because an account load may report at any time, also after the
  // answer to a save. All other types count, including those of a fetch.
  std::optional<CorsNotificationType> lastResult() const {
    for (auto it = notices.rbegin(); it != notices.rend(); ++it) {
      if (it->type != CorsNotificationType::account) return it->type;
    }
    return std::nullopt;
  }
  // The pause runs its full 100 ms. It gives the load of the server's account time to finish
  // before a test types into the same two fields, which the load would otherwise overwrite.
  void choose(const CorsServer& server) {
    bloc->add(ServerChanged{server});
    settle([] { return false; }, 100ms);
  }
  void fillAccount(const QString& user, const QString& password) {
    bloc->add(ServerUsernameChanged{user});
    bloc->add(ServerPasswordChanged{password});
  }
  void typeMountPoint(const QString& name) {
    bloc->add(MountPointInputModeChanged{MountPointInputMode::manual});
    bloc->add(MountPointInputChanged{name});
  }
  // The count is taken before the event is added, so older notices alone cannot end the wait. The
  // saving flag has to drop as well, since an account notice could raise the count in the middle
  // of a save.
  bool saveAndWait() {
    const auto before = notices.size();
    bloc->add(SaveCorsSettings{});
    return settle(
        [&] { return notices.size() > before && !state().isSaving() && lastResult().has_value(); });
  }
  std::optional<Account> storedAccount(const QString& host) {
    auto account = veyrun::test::await(cors().getAccount(host));
    EXPECT_TRUE(account);
    return account ? *account : std::nullopt;
  }
  // Latin-1 turns each byte into one character, so binary files can be searched for ASCII text. A
  // file that cannot be opened reads as empty, so a check that text is absent needs a check that
  // the file exists.
  QString fileText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
  }

  SimulatedReceiver world;
  TestCaster caster;
  veyrun::test::TempFolders folders;
  veyrun::Preferences preferences{folders.path("prefs.ini")};
  veyrun::KeychainSecureStore keychain;
  KavoConfigManager configs{preferences, &keychain, "127.0.0.1"};
  std::unique_ptr<CorsSettingsBloc> bloc;
  veyrun::Subscription listening;
  std::vector<CorsNotification> notices;
};

TEST_F(CorsSettingsBlocTest, SaveRunsEndToEndAndAReopenedPageRestoresIt) {
  ASSERT_TRUE(world.connectReceiver());
  const CorsServer loopback = loopbackServer();
  openPage();
  choose(loopback);
  EXPECT_EQ(state().address.value(), "127.0.0.1");
  EXPECT_EQ(state().port.value(), caster.port());

  bloc->add(GetSourceNode{});
  // No wait in between: the event has to raise the flag before add returns.
  EXPECT_TRUE(state().isGetting());
  ASSERT_TRUE(settle([&] { return noticed(CorsNotificationType::getSourceNodeSuccess); }));
  EXPECT_FALSE(state().isGetting());
  ASSERT_EQ(state().source.size(), 3);
  EXPECT_FALSE(state().source.front().isFormDevice);
  ASSERT_TRUE(state().sourceSelected);
  EXPECT_EQ(*state().sourceSelected, state().source.front());
  EXPECT_EQ(state().mountPoint(), "MP1");
  ASSERT_EQ(caster.requests().size(), 1u);
  EXPECT_EQ(caster.requests().front(), QByteArray(NtripSourceGetter::request));

  // The dialog's pick, then the account.
  bloc->add(SourceNodeChanged{state().source.at(1)});
  EXPECT_FALSE(state().isValidForm());
  fillAccount("ab", "cd");
  ASSERT_TRUE(state().isValidForm());
  ASSERT_TRUE(saveAndWait());
  EXPECT_EQ(lastResult(), CorsNotificationType::setCorsSuccess);

  const QStringList sent = world.simulator.writtenNamed("NTRIP");
  ASSERT_EQ(sent.size(), 1);
  const QString expected = QStringLiteral("$OV,NTRIP,127.0.0.1,%1,MP2,ab,cd*").arg(caster.port());
  ASSERT_TRUE(sent.front().startsWith(expected)) << sent.front().toStdString();
  EXPECT_EQ(sent.front(), expected + pythonChecksum(sent.front()));

  // Stored: the account sealed, the choice in the preferences, the history.
  ASSERT_TRUE(settle([&] { return storedAccount("127.0.0.1").has_value(); }));
  // The notice may come before the writes are done, so the account and the history are each waited
  // for.
  ASSERT_TRUE(settle([&] {
    auto history = cors().mountPointHistories();
    return history && history->size() == 1;
  }));
  EXPECT_EQ(storedAccount("127.0.0.1")->username, "ab");
  ASSERT_TRUE(preferences.sync());
  const QString prefs = fileText(folders.path("prefs.ini"));
  EXPECT_TRUE(prefs.contains("last_settings")) << prefs.toStdString();
  // The two letters alone could turn up by chance, so the search is for the password as a command
  // field or as a quoted value.
  EXPECT_FALSE(prefs.contains(",cd") || prefs.contains("\"cd\""));
  const QString sealed = folders.path("support") + "/kavo/kavo-encryption.realm";
  ASSERT_TRUE(QFile::exists(sealed));
  // A plain SQLite file starts with the words "SQLite format 3". Their absence and the shell's
  // refusal to read the table show that this is not an ordinary database file.
  EXPECT_FALSE(fileText(sealed).contains("SQLite format"));
  const auto refused = veyrun::test::sqliteShell(sealed, "select * from Account");
  EXPECT_NE(refused.exitCode, 0);

  closePage();
  openPage();
  ASSERT_TRUE(settle([&] { return noticed(CorsNotificationType::account); }));
  EXPECT_EQ(state().currentServer, loopback);
  // The new page has fetched no rows, so the name picked from the old list comes back as text
  // while the mode stays auto_.
  EXPECT_EQ(state().mountPointInputMode, MountPointInputMode::auto_);
  EXPECT_EQ(state().mountPointInput, "MP2");
  EXPECT_EQ(state().username, "ab");
  EXPECT_EQ(state().password, "cd");
}

struct AnswerCase {
  const char* name;
  ReceiverSimulator::NtripAnswer answer;
  QString password;
  CorsNotificationType expected;
  bool written;
};

class CorsSaveAnswerTest : public CorsSettingsBlocTest,
                           public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(CorsSaveAnswerTest, EachAnswerHasItsNoticeAndTheChoiceIsStoredAnyway) {
  ConsoleCapture console;
  ASSERT_TRUE(world.connectReceiver());
  world.simulator.setNtripAnswer(GetParam().answer);
  openPage();
  choose(loopbackServer());
  typeMountPoint("MOUNT");
  fillAccount("rover", GetParam().password);
  ASSERT_TRUE(state().isValidForm());
  bloc->add(SaveCorsSettings{});
  if (GetParam().answer == ReceiverSimulator::NtripAnswer::silent) {
    // 100 ms is below the time-out, so the save must still be open with no result. The whole
    // time-out is then passed in one step.
    settle([] { return false; }, 100ms);
    EXPECT_FALSE(lastResult().has_value());
    EXPECT_TRUE(state().isSaving());
    pass(world.clock, BaseRtkManager::defaultTimeout);
  }
  ASSERT_TRUE(settle([&] { return lastResult().has_value() && !state().isSaving(); }));
  EXPECT_EQ(lastResult(), GetParam().expected) << GetParam().name;
  EXPECT_EQ(world.simulator.writtenNamed("NTRIP").size(), GetParam().written ? 1 : 0);
  ASSERT_TRUE(settle([&] { return storedAccount("127.0.0.1").has_value(); }));
  EXPECT_EQ(storedAccount("127.0.0.1")->password, GetParam().password);
  // The password reaches the receiver and the sealed store only.
  QFile sealed(folders.path("support") + "/kavo/kavo-encryption.realm");
  ASSERT_TRUE(sealed.open(QIODevice::ReadOnly));
  EXPECT_FALSE(sealed.readAll().contains(GetParam().password.toUtf8()));
  EXPECT_TRUE(console.lines.filter(GetParam().password).isEmpty())
      << console.lines.filter(GetParam().password).join('\n').toStdString();
  ASSERT_TRUE(preferences.sync());
  // No clear-text copy anywhere in the run's folders: preferences, plain store, logs.
  QDirIterator files(folders.path(""), QDir::Files, QDirIterator::Subdirectories);
  // Files are searched as raw UTF-8 bytes, so the non-ASCII password would be found too. New files
  // in these folders are covered without a change here.
  while (files.hasNext()) {
    const QString file = files.next();
    QFile each(file);
    ASSERT_TRUE(each.open(QIODevice::ReadOnly)) << file.toStdString();
    EXPECT_FALSE(each.readAll().contains(GetParam().password.toUtf8())) << file.toStdString();
  }
}

// Each row has its own password, so a match points to one case. A comma separates the fields of
// the command, and the last password is not ASCII, so both fail before anything is sent although
// the receiver would acknowledge. failingWrite also leaves no command behind, and like the nack it
// ends as setCorsFail, not as a time-out.
INSTANTIATE_TEST_SUITE_P(
    Answers, CorsSaveAnswerTest,
    ::testing::Values(AnswerCase{"ack", ReceiverSimulator::NtripAnswer::ack, "secret-1",
                                 CorsNotificationType::setCorsSuccess, true},
                      AnswerCase{"nack", ReceiverSimulator::NtripAnswer::nack, "secret-2",
                                 CorsNotificationType::setCorsFail, true},
                      AnswerCase{"silent", ReceiverSimulator::NtripAnswer::silent, "secret-3",
                                 CorsNotificationType::setCorsTimeout, true},
                      AnswerCase{"failingWrite", ReceiverSimulator::NtripAnswer::failWrite,
                                 "secret-4", CorsNotificationType::setCorsFail, false},
                      AnswerCase{"separatorInPassword", ReceiverSimulator::NtripAnswer::ack,
                                 "se,cret", CorsNotificationType::setCorsFail, false},
                      AnswerCase{"nonAsciiPassword", ReceiverSimulator::NtripAnswer::ack,
                                 QString::fromUtf8("密码x"), CorsNotificationType::setCorsFail,
                                 false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CorsSettingsBlocTest, WithoutAReceiverFetchAndSaveSayNoDeviceAndStoreNothing) {
  openPage();
  choose(loopbackServer());
  typeMountPoint("MOUNT");
  fillAccount("rover", "pass");
  bloc->add(GetSourceNode{});
  bloc->add(SaveCorsSettings{});
  // The pause gives late notices time to arrive, so two is the full count: one for the fetch and
  // one for the save. An account notice would add to it, but this server has no stored account.
  settle([] { return false; }, 200ms);
  ASSERT_EQ(notices.size(), 2u);
  EXPECT_EQ(notices[0].type, CorsNotificationType::noDevice);
  EXPECT_EQ(notices[1].type, CorsNotificationType::noDevice);
  EXPECT_FALSE(state().isSaving() || state().isGetting());
  // Without a receiver nothing is stored, unlike a save that the receiver refuses, which still
  // keeps the account.
  EXPECT_EQ(storedAccount("127.0.0.1"), std::nullopt);
  EXPECT_TRUE(cors().mountPointHistories()->empty());
  EXPECT_FALSE(preferences.text("config_cors.last_settings").has_value());
}

struct PortCase {
  const char* name;
  QString text;
  int value;
  bool valid;
};

class CorsPortTest : public CorsSettingsBlocTest, public ::testing::WithParamInterface<PortCase> {};

TEST_P(CorsPortTest, PortTextsReadAsNumbersOr8001) {
  // An untouched state has 8002 and unreadable text gives 8001, so the two numbers must not be
  // merged.
  EXPECT_EQ(CorsSettingsState{}.port.value(), 8002);
  openPage();
  bloc->add(ServerPortChanged{GetParam().text});
  EXPECT_EQ(state().port.value(), GetParam().value) << GetParam().name;
  EXPECT_EQ(state().port.isValid(), GetParam().valid) << GetParam().name;
  EXPECT_FALSE(state().port.isPure());
}

// "80a" is not cut down to 80 but falls back to 8001 like empty text, and both are valid. "0" and
// "65536" are numbers, so they are kept as typed and fail the range check instead.
INSTANTIATE_TEST_SUITE_P(Ports, CorsPortTest,
                         ::testing::Values(PortCase{"empty", "", 8001, true},
                                           PortCase{"notANumber", "80a", 8001, true},
                                           PortCase{"caster", "2101", 2101, true},
                                           PortCase{"zero", "0", 0, false},
                                           PortCase{"aboveRange", "65536", 65536, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct FormCase {
  const char* name;
  QString address;
  QString port;
  QString user;
  QString password;
  QString mountPoint;
  bool valid;
};

class CorsFormTest : public CorsSettingsBlocTest, public ::testing::WithParamInterface<FormCase> {};

TEST_P(CorsFormTest, SaveNeedsAMountPointTwoCharacterAccountAndAnAddress) {
  openPage();
  bloc->add(ServerAddressChanged{GetParam().address});
  bloc->add(ServerPortChanged{GetParam().port});
  typeMountPoint(GetParam().mountPoint);
  fillAccount(GetParam().user, GetParam().password);
  EXPECT_EQ(state().isValidForm(), GetParam().valid) << GetParam().name;
}

// Each failing row changes one value of the valid row. Two characters are the least for user and
// password, so "a" fails and "ab" passes, and three spaces count as no mount point.
INSTANTIATE_TEST_SUITE_P(
    Forms, CorsFormTest,
    ::testing::Values(FormCase{"valid", "caster", "2101", "ab", "cd", "MP", true},
                      FormCase{"oneCharacterUser", "caster", "2101", "a", "cd", "MP", false},
                      FormCase{"oneCharacterPassword", "caster", "2101", "ab", "c", "MP", false},
                      FormCase{"blankMountPoint", "caster", "2101", "ab", "cd", "   ", false},
                      FormCase{"emptyAddress", "", "2101", "ab", "cd", "MP", false},
                      FormCase{"portZero", "caster", "0", "ab", "cd", "MP", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CorsSettingsBlocTest, ModeSwitchKeepsBothMountPointSources) {
  ASSERT_TRUE(world.connectReceiver());
  openPage();
  choose(loopbackServer());
  bloc->add(GetSourceNode{});
  ASSERT_TRUE(settle([&] { return noticed(CorsNotificationType::getSourceNodeSuccess); }));
  // The page holds the typed name and the selected row side by side, and the mode decides which of
  // them mountPoint() gives. Switching back finds MP1 again and leaves TYPED in its field.
  typeMountPoint("TYPED");
  EXPECT_EQ(state().mountPoint(), "TYPED");
  bloc->add(MountPointInputModeChanged{MountPointInputMode::auto_});
  EXPECT_EQ(state().mountPoint(), "MP1");
  EXPECT_EQ(state().mountPointInput, "TYPED");
}

TEST_F(CorsSettingsBlocTest, EachFetchSelectsItsFirstRowAndAnEmptyTableKeepsTheRows) {
  ASSERT_TRUE(world.connectReceiver());
  openPage();
  choose(loopbackServer());
  bloc->add(GetSourceNode{});
  ASSERT_TRUE(settle([&] { return noticed(CorsNotificationType::getSourceNodeSuccess); }));
  bloc->add(SourceNodeChanged{state().source.at(2)});
  const auto first = state().source;
  // Without this the first fetch's notice would end the wait at once.
  notices.clear();
  bloc->add(GetSourceNode{});
  ASSERT_TRUE(settle([&] { return noticed(CorsNotificationType::getSourceNodeSuccess); }));
  ASSERT_EQ(state().source.size(), 3);
  // The caster sent the same table twice, yet the rows of the two fetches do not compare equal, so
  // a row kept from an old list cannot stand for one in the new list.
  EXPECT_NE(state().source.front(), first.front());
  EXPECT_EQ(*state().sourceSelected, state().source.front());

  // A table without STR rows keeps the last rows and the pick.
  caster.setAnswer(TestCaster::framed("CAS;x\r\nNET;y\r\n"));
  bloc->add(SourceNodeChanged{state().source.at(1)});
  const auto kept = state().source;
  notices.clear();
  bloc->add(GetSourceNode{});
  ASSERT_TRUE(settle([&] { return noticed(CorsNotificationType::getSourceNodeSuccess); }));
  EXPECT_EQ(state().source, kept);
  EXPECT_EQ(*state().sourceSelected, kept.at(1));
}

TEST_F(CorsSettingsBlocTest, RtklibsCasterServesTheSourceTableOfTheFetch) {
  if (!veyrun::emulator::Str2StrCaster::isInstalled()) GTEST_SKIP() << "str2str not installed";
  veyrun::emulator::Str2StrCaster str2str;
  ASSERT_TRUE(str2str.start()) << str2str.output().toStdString();
  ASSERT_TRUE(world.connectReceiver());
  openPage();
  auto server = veyrun::test::await(cors().setServer("127.0.0.1", "RTKLIB", str2str.casterPort()));
  ASSERT_TRUE(server);
  choose(*server);
  bloc->add(GetSourceNode{});
  ASSERT_TRUE(settle([&] { return noticed(CorsNotificationType::getSourceNodeSuccess); }));
  ASSERT_EQ(state().source.size(), 1) << str2str.output().toStdString();
  EXPECT_EQ(state().mountPoint(), veyrun::emulator::Str2StrCaster::mountPoint);
  EXPECT_FALSE(state().source.front().isFormDevice);
  EXPECT_TRUE(world.simulator.writtenNamed("GETSTR").isEmpty());
}

TEST_F(CorsSettingsBlocTest, ReceiverRowsOutOfOrderAreUsedWhenTheCasterCannotBeRead) {
  ASSERT_TRUE(world.connectReceiver());
  world.simulator.setSourceRows({"STR;B1;id;RTCM 3.2", "STR", "STR;B3;id;RTCM 3.2"}, true);
  openPage();
  // Nothing is expected to listen on port 1, so the connection is refused and the fetch turns to
  // the receiver.
  auto refused = veyrun::test::await(cors().setServer("127.0.0.1", "Refused", 1));
  ASSERT_TRUE(refused);
  choose(*refused);
  bloc->add(GetSourceNode{});
  ASSERT_TRUE(settle([&] { return noticed(CorsNotificationType::getSourceNodeSuccess); }));
  ASSERT_EQ(world.simulator.writtenNamed("GETSTR").size(), 1);
  EXPECT_TRUE(world.simulator.writtenNamed("GETSTR").front().startsWith("$OV,GETSTR,127.0.0.1,1*"));
  // The last row (index 3) arrived first and completed the list at once.
  ASSERT_FALSE(state().source.isEmpty());
  // The front is the row that arrived first, so it is B3 and not B1.
  EXPECT_TRUE(state().source.front().isFormDevice);
  EXPECT_EQ(state().source.front().mountPoint(), "B3");
}

TEST_F(CorsSettingsBlocTest, ACasterThatNeverClosesEndsTheFetchByTheLinkTimeOut) {
  ASSERT_TRUE(world.connectReceiver());
  // The caster sends its row and keeps the connection open, so the close that would end the table
  // does not come.
  caster.setAnswer(TestCaster::sourceTable(1), TestCaster::Mode::answerAndHold);
  openPage();
  choose(loopbackServer());
  bloc->add(GetSourceNode{});
  settle([] { return false; }, 100ms);
  EXPECT_TRUE(state().isGetting());
  // The caster's answer time-out, then the receiver's, which has no rows.
  pass(world.clock, NtripSourceSettings{}.answerTimeout);
  // Real time is needed here for the caster's time-out to be handled and the receiver to be asked;
  // its own time-out has to start before the clock is moved again.
  settle([] { return false; }, 50ms);
  pass(world.clock, BaseRtkManager::sourceTableTimeout);
  ASSERT_TRUE(settle([&] { return !state().isGetting(); }));
  // Two time-outs still count as a finished fetch: the notice is success with no rows, and the row
  // the caster did send is not used.
  EXPECT_TRUE(noticed(CorsNotificationType::getSourceNodeSuccess));
  EXPECT_TRUE(state().source.isEmpty());
}

TEST_F(CorsSettingsBlocTest, AnOldVersionAccountIsMovedIntoTheSealedStore) {
  const CorsServer loopback = loopbackServer();
  ASSERT_TRUE(veyrun::test::await(
      keychain.write("127.0.0.1", R"({"username": "legacy", "password": "old-secret"})")));
  openPage();
  choose(loopback);
  ASSERT_TRUE(settle([&] { return state().username == "legacy"; }));
  EXPECT_EQ(state().password, "old-secret");
  ASSERT_TRUE(noticed(CorsNotificationType::account));
  EXPECT_EQ(storedAccount("127.0.0.1")->password, "old-secret");
  // A read that succeeds with an empty optional means the entry is gone; a failed read does not
  // count. The removal may finish after the fields are filled, so it is polled.
  ASSERT_TRUE(settle([&] {
    auto entry = veyrun::test::await(keychain.read("127.0.0.1"));
    return entry && !entry->has_value();
  }));
}

struct OldEntryCase {
  const char* name;
  const char* entry;
  std::optional<QString> user;
  QString password;
};

class CorsOldEntryTest : public CorsSettingsBlocTest,
                         public ::testing::WithParamInterface<OldEntryCase> {};

TEST_P(CorsOldEntryTest, OldEntriesThatAreNotAccountsAreIgnored) {
  const CorsServer loopback = loopbackServer();
  ASSERT_TRUE(veyrun::test::await(keychain.write("127.0.0.1", GetParam().entry)));
  openPage();
  // Typed before the server is chosen, so an ignored entry can be told from one that clears the
  // fields.
  fillAccount("kept", "kept-pass");
  choose(loopback);
  settle([] { return false; }, 300ms);
  EXPECT_EQ(state().username, GetParam().user.value_or("kept")) << GetParam().name;
  EXPECT_EQ(state().password, GetParam().user ? GetParam().password : QString("kept-pass"));
}

// A missing password is accepted as empty: "legacy" replaces "kept" and the password field ends up
// blank. A user that is not text drops the entry.
INSTANTIATE_TEST_SUITE_P(
    Entries, CorsOldEntryTest,
    ::testing::Values(OldEntryCase{"notJson", "username=x", std::nullopt, ""},
                      OldEntryCase{"numberUser", R"({"username": 5})", std::nullopt, ""},
                      OldEntryCase{"noPassword", R"({"username": "legacy"})", "legacy", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CorsSettingsBlocTest, WithoutASecretServiceThePageWorksAndLogsOneLine) {
  NoSecretService none;
  veyrun::test::LogCapture log("kavo.ui.cors");
  openPage(&none);
  // The first caster is chosen and its account load finds no old entry to read.
  ASSERT_TRUE(settle([&] { return !log.lines().isEmpty(); }));
  // Leaves time for a second line, which would break the count of one.
  settle([] { return false; }, 200ms);
  EXPECT_EQ(state().currentServer, state().servers.front());
  EXPECT_EQ(log.lines().size(), 1) << log.lines().join('\n').toStdString();
  EXPECT_FALSE(noticed(CorsNotificationType::account));
  fillAccount("ab", "cd");
  typeMountPoint("MOUNT");
  EXPECT_TRUE(state().isValidForm());
}

TEST_F(CorsSettingsBlocTest, TheLastUsedServersAccountEndsInTheFields) {
  auto last = veyrun::test::await(cors().setServer("127.0.0.2", "Last used", 2101));
  ASSERT_TRUE(last);
  const CorsServer first = cors().servers()->front();
  // Accounts are stored by host. With equal hosts the second save would replace the first, and the
  // test could not tell whose load filled the fields.
  ASSERT_NE(first.host, last->host);
  ASSERT_TRUE(veyrun::test::await(cors().saveAccount(first.host, "first-user", "first-pass")));
  ASSERT_TRUE(veyrun::test::await(cors().saveAccount(last->host, "last-user", "last-pass")));
  cors().saveLastSettings(CorsSettings{.server = "Last used",
                                       .mountPointMode = MountPointInputMode::manual,
                                       .mountPointName = "STORED"});
  openPage();
  // The first caster's load starts first and ends first; the last used one's fills the fields.
  ASSERT_TRUE(settle([&] {
    return std::count_if(notices.begin(), notices.end(), [](const CorsNotification& n) {
             return n.type == CorsNotificationType::account;
           }) == 2;
  }));
  EXPECT_EQ(notices.back().account->username, "last-user");
  EXPECT_EQ(state().currentServer, *last);
  EXPECT_EQ(state().username, "last-user");
  EXPECT_EQ(state().password, "last-pass");
  EXPECT_EQ(state().mountPointInputMode, MountPointInputMode::manual);
  EXPECT_EQ(state().mountPoint(), "STORED");
}

struct LastSettingsCase {
  const char* name;
  const char* stored;
};

class CorsLastSettingsTest : public CorsSettingsBlocTest,
                             public ::testing::WithParamInterface<LastSettingsCase> {};

TEST_P(CorsLastSettingsTest, UnreadableLastSettingsReadAsNoneWithOneLogLine) {
  preferences.setText("config_cors.last_settings", QString::fromLatin1(GetParam().stored));
  veyrun::test::LogCapture log("kavo.ui.cors");
  openPage();
  settle([] { return false; }, 200ms);
  EXPECT_EQ(state().mountPointInputMode, MountPointInputMode::auto_);
  EXPECT_EQ(state().currentServer, state().servers.front());
  // Filtered by phrase, so other lines of the same category do not disturb the count.
  EXPECT_EQ(log.lines().filter("last CORS settings").size(), 1) << GetParam().name;
}

// Each text gets one step further than the one before: the first does not parse, the second parses
// to an array, and the third is an object whose mode is unknown. The page then starts as if
// nothing was stored, in auto_ mode on the first server.
INSTANTIATE_TEST_SUITE_P(
    Stored, CorsLastSettingsTest,
    ::testing::Values(LastSettingsCase{"notJson", "{server"},
                      LastSettingsCase{"notAnObject", "[1, 2]"},
                      LastSettingsCase{"unknownMode", R"({"server": "x", "mountPointMode": "radio",
                                                         "mountPointName": "m"})"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CorsSettingsBlocTest, AnEmptiedServerListLeavesNoServerAndSaveDisabled) {
  openPage();
  typeMountPoint("MOUNT");
  fillAccount("ab", "cd");
  for (const CorsServer& server : state().servers) {
    ASSERT_TRUE(veyrun::test::await(cors().deleteServer(server.name)));
  }
  ASSERT_TRUE(settle([&] { return state().servers.empty(); }));
  // The page gives up its server along with the list. The port is 8001, the same as empty text
  // gives, and the empty address keeps the form invalid although mount point and account are
  // filled.
  EXPECT_EQ(state().currentServer, std::nullopt);
  EXPECT_EQ(state().address.value(), "");
  EXPECT_EQ(state().port.value(), 8001);
  EXPECT_FALSE(state().isValidForm());
}

TEST_F(CorsSettingsBlocTest, AddedAndDeletedServersReachTheListWithoutReopening) {
  openPage();
  const auto before = state().servers.size();
  const CorsServer loopback = loopbackServer();
  // The open page follows the store, so no event is added here; a new server goes to the end of
  // the list.
  ASSERT_TRUE(settle([&] { return state().servers.size() == before + 1; }));
  EXPECT_EQ(state().servers.back(), loopback);
  ASSERT_TRUE(veyrun::test::await(cors().deleteServer("Loopback")));
  ASSERT_TRUE(settle([&] { return state().servers.size() == before; }));
}

TEST_F(CorsSettingsBlocTest, OverlappingFetchAndSaveClearOnlyTheirOwnFlag) {
  ASSERT_TRUE(world.connectReceiver());
  world.simulator.setNtripAnswer(ReceiverSimulator::NtripAnswer::silent);
  openPage();
  choose(loopbackServer());
  typeMountPoint("MOUNT");
  fillAccount("ab", "cd");
  bloc->add(SaveCorsSettings{});
  bloc->add(GetSourceNode{});
  EXPECT_TRUE(state().isSaving());
  EXPECT_TRUE(state().isGetting());
  // settle steps the receiver's clock too, so the fetch has to end before defaultTimeout is
  // reached, or the save would be over as well.
  ASSERT_TRUE(settle([&] { return !state().isGetting(); }));
  EXPECT_TRUE(state().isSaving());
  pass(world.clock, BaseRtkManager::defaultTimeout);
  ASSERT_TRUE(settle([&] { return !state().isSaving(); }));
  EXPECT_EQ(lastResult(), CorsNotificationType::setCorsTimeout);
}

TEST_F(CorsSettingsBlocTest, APageClosedWhileASaveWaitsHearsNothingLater) {
  ASSERT_TRUE(world.connectReceiver());
  world.simulator.setNtripAnswer(ReceiverSimulator::NtripAnswer::silent);
  openPage();
  choose(loopbackServer());
  typeMountPoint("MOUNT");
  fillAccount("ab", "cd");
  bloc->add(SaveCorsSettings{});
  bloc->add(GetSourceNode{});
  const auto heard = notices.size();
  closePage();
  // This is the time at which the save would have reported its time-out. The subscription is still
  // held by the fixture, so a late notice would be counted.
  pass(world.clock, BaseRtkManager::defaultTimeout);
  settle([] { return false; }, 200ms);
  EXPECT_EQ(notices.size(), heard);
}

}  // namespace
}  // namespace kavo::test
