// The scanner CORS settings controller over the scanner emulator's HTTP API and a loopback
// caster, the module's stores in a temporary folder and old-version accounts in a real
// keyring (private session).
#include "ui/settings/rtk/RtkSettingsBloc.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QTcpServer>
#include <QTest>

#include "ScannerEmulator.h"
#include "TestCaster.h"
#include "app/KeychainSecureStore.h"
#include "app/Preferences.h"
#include "kavo/common/log/OvLogWriter.h"
#include "kavo/data/config/CorsConfig.h"
#include "kavo/data/config/KavoConfigManager.h"
#include "slam/service/LoopbackOnly.h"
#include "slam/service/SorvikApi.h"
#include "support/ManualTimerSource.h"
#include "support/TempFolders.h"
#include "support/TestTimeout.h"
#include "ui/settings/rtk/RtkEventBus.h"

namespace veyrun {
namespace {

using namespace std::chrono_literals;
using namespace rtk_settings;
using emulator::ScannerEmulator;
using emulator::ScannerModel;
using emulator::ScriptedReply;
using emulator::TestCaster;
using Type = RtkCorsNotificationType;

// Every message of the process while alive, whatever its category.
class AllMessages {
 public:
  // The collector registers itself before the handler is installed, so the first message already
  // finds a target. Messages are collected and not passed on to the handler that was there before.
  AllMessages() {
    active() = this;
    previous = qInstallMessageHandler(&AllMessages::handle);
  }
  ~AllMessages() {
    // The old handler returns first and the pointer is cleared after it. A message between the two
    // steps still finds a live object, and one that comes later is dropped by the null check in
    // handle().
    qInstallMessageHandler(previous);
    active() = nullptr;
  }
  // A copy would put the handler back and clear the shared pointer a second time in its
  // destructor.
  AllMessages(const AllMessages&) = delete;
  AllMessages& operator=(const AllMessages&) = delete;
  QStringList lines;

 private:
  // qInstallMessageHandler takes a plain function without a context argument, so handle() has to
  // reach its object through this static. It holds one collector at a time; a nested one would
  // take the place of the outer one.
  static AllMessages*& active() {
    static AllMessages* current = nullptr;
    return current;
  }
  static void handle(QtMsgType, const QMessageLogContext&, const QString& message) {
    if (active()) active()->lines.append(message);
  }
  QtMessageHandler previous = nullptr;
};

// A secure store without a secret service behind it.
class UnreachableSecrets final : public SecureStore {
 public:
  // All three operations report NoBackend. For read that is a failure, which differs from a
  // successful read that finds no entry, so the controller has to handle an error here and not an
  // empty keyring.
  QCoro::Task<Result<std::optional<QString>, SecureStoreCode>> read(QString) override {
    co_return failure(SecureStoreCode::NoBackend, "no secret service");
  }
  QCoro::Task<Result<void, SecureStoreCode>> write(QString, QString) override {
    co_return failure(SecureStoreCode::NoBackend, "no secret service");
  }
  QCoro::Task<Result<void, SecureStoreCode>> remove(QString) override {
    co_return failure(SecureStoreCode::NoBackend, "no secret service");
  }
};

// Holds a whole page without its screen: emulator, caster, stores and manual timers are members,
// and openPage() builds the controller over them. Tests drive it with events and judge it by its
// state, its notices, the count of bus events and the requests that arrived. The order of the
// members matters, since later ones are built from earlier ones and destroyed before them.
class RtkSettingsBlocTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The emulator was started by a member initialiser, where a failure cannot end the test, so
    // the result is checked here.
    ASSERT_TRUE(started) << scanner.errorString().toStdString();
    api.setIp("127.0.0.1");
    ASSERT_TRUE(caster.listen());
    caster.setAnswer(TestCaster::sourceTable(3));
    // The module's presets go: each test lists its own casters.
    auto presets = cors().servers();
    ASSERT_TRUE(presets);
    for (const auto& preset : *presets) ASSERT_TRUE(test::await(cors().deleteServer(preset.name)));
    // Counts the save announcements on the bus; saveAndWait() relies on this counter to see that a
    // save has ended.
    changes = rtkEventBus().listen([this](const RtkSettingsChanged&) { ++changed; });
  }
  void TearDown() override {
    // The controller goes first so that it starts no new work. The wait after it runs the event
    // loop for its full span, because the condition is never true.
    closePage();
    // Account loads still reading the keyring end before the stores go.
    settle([] { return false; }, 500ms);
  }

  template <class Done>
  bool settle(Done done, std::chrono::milliseconds limit = 10s) {
    // Events are processed in steps of 2 ms until the condition holds. The limit counts the steps
    // and not the clock: 100 ms are 50 waits, and time spent inside the condition comes on top.
    // The condition is asked once more at the end, so one that turns true in the last step still
    // counts.
    for (auto at = 0ms; at < limit && !done(); at += 2ms) QTest::qWait(2);
    return done();
  }
  kavo::CorsConfig& cors() {
    // The first star opens the result, the second follows the pointer to the configuration, which
    // stays with the manager. EXPECT is used because ASSERT cannot return from a function that
    // gives back a value.
    auto got = test::await(configs.getConfig<kavo::CorsConfig>());
    EXPECT_TRUE(got);
    return **got;
  }
  kavo::CorsServer addServer(const QString& host, const QString& name, int port) {
    auto set = test::await(cors().setServer(host, name, port));
    EXPECT_TRUE(set);
    return *set;
  }
  kavo::CorsServer loopbackServer() { return addServer("127.0.0.1", "Loopback", caster.port()); }

  void openPage(SecureStore* oldAccounts = nullptr) {
    const auto listed = cors().servers();
    // Found out before the controller exists: with an empty list there is nothing to wait for, and
    // the wait below would run to its limit and fail.
    const bool waitForServers = listed && !listed->empty();
    // A reopened page must be judged by its own notices, or an account notice of the page before
    // would satisfy the next wait at once.
    notices.clear();
    // The connection is asked through a lambda, so a test can change the flag after the page is
    // open. Both caster time-outs run on the manual timers: they pass when a test advances them,
    // not by waiting.
    bloc = std::make_unique<RtkSettingsBloc>(
        RtkSettingsDeps{.api = api,
                        .isConnected = [this] { return connected; },
                        .configs = configs,
                        .oldAccounts = oldAccounts ? *oldAccounts : keychain,
                        .timers = timers,
                        .ntrip = {.connectTimeout = 3000ms, .answerTimeout = 10000ms}});
    // The listener is in place before Initialize, so notices of the start-up itself are recorded
    // too.
    listening = bloc->listenNotice([this](const CorsNotification& n) { notices.push_back(n); });
    bloc->add(Initialize{});
    if (waitForServers) {
      ASSERT_TRUE(settle([&] { return !bloc->state().servers.empty(); }));
    }
  }
  void closePage() {
    // TearDown calls this as well, possibly after a test has closed its page, so a missing
    // controller is no error.
    if (!bloc) return;
    bloc->close();
    bloc.reset();
  }
  const RtkSettingsState& state() const { return bloc->state(); }
  bool noticed(Type type) const {
    return std::any_of(notices.begin(), notices.end(),
                       [&](const CorsNotification& n) { return n.type == type; });
  }
  std::optional<Type> lastResult() const {
    // Searches from the newest notice back and skips account notices, because an account load can
    // end at any moment between the others. With a fetch success followed by an account notice the
    // answer is still the fetch success.
    for (auto it = notices.rbegin(); it != notices.rend(); ++it) {
      if (it->type != Type::account) return it->type;
    }
    return std::nullopt;
  }
  void choose(const kavo::CorsServer& server) {
    bloc->add(ServerChanged{server});
    // Gives an account load started by the choice time to end, so that it does not overwrite what
    // the test types next.
    settle([] { return false; }, 100ms);
  }
  void fillAccount(const QString& user, const QString& password) {
    bloc->add(ServerUsernameChanged{user});
    bloc->add(ServerPasswordChanged{password});
  }
  bool fetch() {
    // The count is taken before the event, so older notices do not end the wait. True means that
    // the fetch has ended, not that it found rows: a time-out brings a notice too.
    const auto before = notices.size();
    bloc->add(GetSourceNode{});
    return settle([&] { return notices.size() > before && !state().isGetting(); });
  }
  bool saveAndWait() {
    // Waits for the bus event and not for a success notice, since a refused save announces a
    // change as well. The caller must check lastResult() to learn how the save went.
    const auto before = changed;
    bloc->add(RtkSaveCorsSettings{});
    return settle([&] { return changed > before && !state().isSaving(); });
  }
  std::optional<kavo::Account> storedAccount(const QString& host) {
    auto account = test::await(cors().getAccount(host));
    // A failed read fails the test here; an empty answer from a successful read means that no
    // account is stored for the host.
    EXPECT_TRUE(account);
    return account ? *account : std::nullopt;
  }
  // A form ready to save to the loopback caster: its table fetched, row 2 picked.
  void readyForm(const QString& user, const QString& password) {
    // The order counts: the server is chosen first, as its stored account may fill the fields, and
    // the account is typed last. Row 2 is picked because a fetch selects row 1 by itself, so MP2
    // in a request proves that the pick was used.
    choose(loopbackServer());
    ASSERT_TRUE(fetch());
    ASSERT_EQ(state().source.size(), 3);
    bloc->add(RtkSourceNodeChanged{state().source.at(1)});
    fillAccount(user, password);
    ASSERT_TRUE(state().isValidForm());
  }

  // Declared first and so destroyed last, after the preferences whose file lies in this folder.
  test::TempFolders folders;
  ScannerEmulator scanner{{.model = ScannerModel::quillon, .serial = "QUILLON000001"}};
  // Must stay above the api member: the lambda there runs at once during construction and reads
  // the port of the running emulator.
  bool started = scanner.start();
  SlamHttp http{test::testHttpSettings()};
  SorvikApi api{http, [this] {
                  SlamApiSettings settings;
                  settings.port = scanner.port();
                  return settings;
                }()};
  bool connected = true;
  test::ManualTimerSource timers;
  TestCaster caster;
  Preferences preferences{folders.path("prefs.ini")};
  KeychainSecureStore keychain;
  kavo::KavoConfigManager configs{preferences, &keychain, "127.0.0.1"};
  // Stands below the members its dependencies refer to, so that it is destroyed before them.
  std::unique_ptr<RtkSettingsBloc> bloc;
  Subscription listening;
  Subscription changes;
  int changed = 0;
  std::vector<CorsNotification> notices;
};

TEST_F(RtkSettingsBlocTest, SaveSendsBothRequestsInOrderThenStoresTheChoice) {
  // An untouched form shows 8002, while empty or unreadable input gives 8001, so the two cases can
  // be told apart by value as well as by isPure().
  EXPECT_EQ(RtkSettingsState{}.port.value(), 8002);
  EXPECT_TRUE(RtkSettingsState{}.port.isPure());
  // Added before the page opens. No last choice is stored yet, so the page starts on the first
  // server in the list.
  const kavo::CorsServer loopback = loopbackServer();
  openPage();
  EXPECT_EQ(state().currentServer, loopback);
  readyForm("us er", "p&w=d%");
  EXPECT_EQ(state().mountPoint(), "MP2");
  ASSERT_TRUE(saveAndWait());
  EXPECT_EQ(lastResult(), Type::setCorsSuccess);
  // One save is one announcement, although two requests were sent.
  EXPECT_EQ(changed, 1);

  std::vector<QString> order;
  for (const auto& request : scanner.requests()) {
    // Keeps the raw target with its query, so that both the order and the encoding of the
    // parameters can be compared.
    if (request.path().startsWith("/rtk/")) order.push_back(QString::fromUtf8(request.target));
  }
  ASSERT_EQ(order.size(), 2u);
  EXPECT_EQ(order[0],
            QStringLiteral("/rtk/set_ntrip_server?host=127.0.0.1&port=%1").arg(caster.port()));
  // The characters with a meaning in a query are encoded: the space becomes %20, & becomes %26, =
  // becomes %3D and % becomes %25. Left as it is, the & would end the password after its first
  // letter.
  EXPECT_EQ(order[1], "/rtk/set_ntrip_mes?user=us%20er&pwd=p%26w%3Dd%25&mntp=MP2");
  EXPECT_EQ(scanner.state().ntrip.value("password").toString(), "p&w=d%");

  // Storing may still be running when the success notice arrives, so account and history are
  // polled and not read once.
  ASSERT_TRUE(settle([&] {
    auto history = cors().mountPointHistories();
    return storedAccount("127.0.0.1").has_value() && history && history->size() == 1;
  }));
  EXPECT_EQ(storedAccount("127.0.0.1")->password, "p&w=d%");
  auto last = test::await(cors().lastCorsSettings());
  // The first check is that the read worked, the second that a choice was stored at all.
  ASSERT_TRUE(last && *last);
  EXPECT_EQ((*last)->server, "Loopback");
  EXPECT_EQ((*last)->mountPointName, "MP2");
  EXPECT_EQ((*last)->mountPointMode, kavo::MountPointInputMode::auto_);

  // A reopened page finds the account of the last choice.
  closePage();
  openPage();
  ASSERT_TRUE(settle([&] { return noticed(Type::account); }));
  EXPECT_EQ(state().username, "us er");
  EXPECT_EQ(state().password, "p&w=d%");
}

struct FailureCase {
  // Becomes the end of the test's name, so it must be unique and made of letters and digits, as
  // GoogleTest demands. It also goes into the password of the case.
  const char* name;
  const char* path;
  ScriptedReply reply;
  // How many of the two requests reach the scanner.
  std::size_t sent;
};

class RtkSaveFailureTest : public RtkSettingsBlocTest,
                           public ::testing::WithParamInterface<FailureCase> {};

TEST_P(RtkSaveFailureTest, AFailedRequestShowsSettingErrorStopsAndStoresNothing) {
  // Created before the page opens, so messages of opening, fetching and saving are all searched
  // later.
  AllMessages console;
  // The case name makes the password unique, for example Pw-mesRefused-secret, so a hit in a file
  // or message points to this case.
  const QString password = QStringLiteral("Pw-%1-secret").arg(GetParam().name);
  openPage();
  readyForm("rover", password);
  ScriptedReply reply = GetParam().reply;
  reply.sticky = true;  // Qt retries once after a connection dies unanswered
  scanner.script().add(GetParam().path, reply);
  ASSERT_TRUE(saveAndWait());
  EXPECT_EQ(lastResult(), Type::setCorsFail);
  EXPECT_FALSE(noticed(Type::setCorsSuccess));
  EXPECT_EQ(changed, 1);
  // With sent at 1 the second request must be missing, with sent at 2 it must have arrived; both
  // sides of the comparison are then true or false together.
  EXPECT_EQ(scanner.requestsTo("/rtk/set_ntrip_mes").empty(), GetParam().sent < 2);
  // Storing would happen after the notice, so an unwanted write gets time to show before the
  // stores are read.
  settle([] { return false; }, 200ms);
  EXPECT_EQ(storedAccount("127.0.0.1"), std::nullopt);
  EXPECT_TRUE(cors().mountPointHistories()->empty());
  EXPECT_FALSE(preferences.text("config_cors.last_settings").has_value());

  // The password is on the wire only: no log file, no console line.
  kavo::OvLogWriter::flushAll();
  ASSERT_TRUE(preferences.sync());
  EXPECT_TRUE(console.lines.filter(password).isEmpty())
      << console.lines.filter(password).join('\n').toStdString();
  // Read after the flush and the sync above; before them, a leaked password could still be in
  // memory and not yet in a file.
  QDirIterator files(folders.path(""), QDir::Files, QDirIterator::Subdirectories);
  while (files.hasNext()) {
    QFile file(files.next());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains(password.toUtf8())) << file.fileName().toStdString();
  }
  EXPECT_FALSE(state().toString().contains(password));
}

// The cases cover a refusal inside a normal answer, an HTTP error, a dropped connection and
// silence. The silent case runs on the link's real time-out, which must end within the 10 s that
// saveAndWait() allows.
INSTANTIATE_TEST_SUITE_P(
    Failures, RtkSaveFailureTest,
    ::testing::Values(
        FailureCase{"serverRefused", "/rtk/set_ntrip_server",
                    ScriptedReply::withEnvelope({{"code", 1}, {"message", "no"}}), 1},
        FailureCase{"mesRefused", "/rtk/set_ntrip_mes",
                    ScriptedReply::withEnvelope({{"code", 1}, {"message", "bad account"}}), 2},
        FailureCase{"mesHttp500", "/rtk/set_ntrip_mes", ScriptedReply::withStatus(500), 2},
        FailureCase{"mesDropped", "/rtk/set_ntrip_mes",
                    ScriptedReply::doing(ScriptedReply::Action::closeWithoutAnswer), 2},
        // The link gives up on a silent scanner after its inactivity time-out.
        FailureCase{"mesSilent", "/rtk/set_ntrip_mes",
                    ScriptedReply::doing(ScriptedReply::Action::silent), 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RtkSettingsBlocTest, ADisconnectedScannerGetsNothingAndSaysNoDevice) {
  openPage();
  readyForm("rover", "pass");
  // Cut after the form is valid, so an incomplete form cannot be the reason why nothing is sent.
  connected = false;
  bloc->add(RtkSaveCorsSettings{});
  settle([] { return false; }, 200ms);
  EXPECT_EQ(lastResult(), Type::noDevice);
  EXPECT_FALSE(state().isSaving());
  EXPECT_TRUE(scanner.requestsTo("/rtk/set_ntrip_server").empty());
  EXPECT_EQ(storedAccount("127.0.0.1"), std::nullopt);
}

TEST_F(RtkSettingsBlocTest, EachFetchSelectsItsFirstRowAndFailuresKeepTheOldRows) {
  openPage();
  choose(loopbackServer());
  ASSERT_TRUE(fetch());
  EXPECT_EQ(lastResult(), Type::getSourceNodeSuccess);
  // Row 3 is picked so that the return to MP1 shows a new selection by the second fetch and not a
  // kept one.
  bloc->add(RtkSourceNodeChanged{state().source.at(2)});
  EXPECT_EQ(state().mountPoint(), "MP3");
  ASSERT_TRUE(fetch());
  EXPECT_EQ(state().mountPoint(), "MP1");
  // These are copies, so later changes of the state do not reach them.
  const auto rows = state().source;
  const auto selected = state().sourceSelected;

  // An error page without rows changes nothing.
  caster.setAnswer("HTTP/1.1 401 Unauthorized\r\n\r\nno table\r\n");
  ASSERT_TRUE(fetch());
  EXPECT_EQ(state().source, rows);
  EXPECT_EQ(state().sourceSelected, selected);

  // A refused port: a time-out notice, the flag cleared, the rows kept.
  QTcpServer closed;
  // Listening and closing again yields a port that was free a moment ago, where a connection is
  // refused.
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
  const quint16 refused = closed.serverPort();
  closed.close();
  bloc->add(ServerPortChanged{QString::number(refused)});
  ASSERT_TRUE(fetch());
  EXPECT_EQ(lastResult(), Type::getSourceNodeTimeout);
  EXPECT_FALSE(state().isGetting());
  EXPECT_EQ(state().source, rows);
  EXPECT_EQ(state().sourceSelected, selected);

  // A caster that never answers ends on the getter's time-out.
  caster.setAnswer({}, TestCaster::Mode::silent);
  bloc->add(ServerPortChanged{QString::number(caster.port())});
  // The refused port left a time-out notice; without clearing, the last check could pass on that
  // old one.
  notices.clear();
  bloc->add(GetSourceNode{});
  // The fourth request: three fetches reached this caster before, and the refused one went to
  // another port. Time may be advanced once the request is there, as the answer time-out is then
  // what the fetch waits for.
  ASSERT_TRUE(settle([&] { return caster.requests().size() == 4u; }));
  EXPECT_TRUE(state().isGetting());
  // One millisecond past the 10000 ms answer time-out given in openPage().
  timers.advance(10001ms);
  ASSERT_TRUE(settle([&] { return !state().isGetting(); }));
  EXPECT_EQ(lastResult(), Type::getSourceNodeTimeout);
  EXPECT_EQ(state().source, rows);
}

TEST_F(RtkSettingsBlocTest, FormInputsFollowTheirEvents) {
  openPage();
  for (const auto& [text, port] : std::vector<std::pair<QString, int>>{
           {"2101", 2101}, {"abc", 8001}, {"", 8001}, {"70000", 70000}}) {
    // Text that is no number and empty text both become 8001; a number is taken as typed, 70000
    // included. Even the fallback counts as touched input.
    bloc->add(ServerPortChanged{text});
    EXPECT_EQ(state().port.value(), port) << text.toStdString();
    EXPECT_FALSE(state().port.isPure());
  }
  kavo::MountPointInfo blank;
  // The name is the second field of the row, between the first two semicolons. A lone space there
  // counts as no name, so the form stays invalid even with a full account.
  blank.data = "STR; ;x;RTCM 3.2";
  bloc->add(RtkSourceNodeChanged{blank});
  fillAccount("ab", "cd");
  EXPECT_FALSE(state().isValidForm());
  kavo::MountPointInfo named;
  named.data = "STR;MP;x;RTCM 3.2";
  bloc->add(RtkSourceNodeChanged{named});
  EXPECT_TRUE(state().isValidForm());
  // Two characters are the least for both fields: ab with cd passes, while a single character in
  // either one fails.
  fillAccount("a", "cd");
  EXPECT_FALSE(state().isValidForm());
  fillAccount("ab", "c");
  EXPECT_FALSE(state().isValidForm());

  const kavo::OperateState both(6);
  // 6 is 4 + 2, so removing 4 leaves 2. Removing a flag that is not set changes nothing, which a
  // subtraction or a toggle would get wrong.
  EXPECT_EQ(both.remove(4).flags(), 2);
  EXPECT_EQ(kavo::OperateState(2).remove(4).flags(), 2);
  EXPECT_EQ(toString(Type::getSourceNodeTimeout), "RtkCorsNotificationType.getSourceNodeTimeout");
  // The text of an event is its name alone, so the typed password does not appear in it.
  EXPECT_EQ(eventToString(ServerPasswordChanged{"hidden"}), "ServerPasswordChanged");
}

TEST_F(RtkSettingsBlocTest, TheLastChoiceWinsOverTheFirstServerAndAnEmptyListClearsTheAddress) {
  const kavo::CorsServer first = addServer("127.0.0.1", "First", 2101);
  const kavo::CorsServer second = addServer("127.0.0.2", "Second", 2102);
  // Saved before the page opens, as the choice is read while the page starts.
  cors().saveLastSettings({.server = "Second",
                           .mountPointMode = kavo::MountPointInputMode::auto_,
                           .mountPointName = "X"});
  openPage();
  ASSERT_TRUE(settle([&] { return state().currentServer == second; }));
  EXPECT_EQ(state().address.value(), "127.0.0.2");
  EXPECT_EQ(state().port.value(), 2102);
  // The remembered mount point X is not shown as selected, since no table has been fetched in this
  // page.
  EXPECT_FALSE(state().sourceSelected.has_value());

  // Typed by hand before the servers go: an empty list resets address and port but must leave the
  // account alone.
  fillAccount("keep", "kept");
  ASSERT_TRUE(test::await(cors().deleteServer("First")));
  ASSERT_TRUE(test::await(cors().deleteServer("Second")));
  // No event is sent to the page; it has to follow the changes of the stored list by itself.
  ASSERT_TRUE(settle([&] { return state().servers.empty(); }));
  EXPECT_EQ(state().currentServer, std::nullopt);
  EXPECT_EQ(state().address.value(), "");
  EXPECT_EQ(state().port.value(), 8001);
  EXPECT_EQ(state().username, "keep");
  EXPECT_EQ(state().password, "kept");
  (void)first;
}

TEST_F(RtkSettingsBlocTest, AnOldKeyringAccountMovesIntoTheSealedStoreOnFirstChoice) {
  const kavo::CorsServer loopback = loopbackServer();
  // The old entry is keyed by the host and holds both values as JSON. It must exist before the
  // page opens, because the first choice of the server looks for it.
  ASSERT_TRUE(test::await(
      keychain.write("127.0.0.1", R"({"username": "legacy", "password": "old-secret"})")));
  openPage();
  ASSERT_TRUE(settle([&] { return noticed(Type::account); }));
  EXPECT_EQ(state().currentServer, loopback);
  EXPECT_EQ(state().username, "legacy");
  EXPECT_EQ(state().password, "old-secret");
  const auto account = std::find_if(notices.begin(), notices.end(),
                                    [](const auto& n) { return n.type == Type::account; });
  ASSERT_TRUE(account->account);
  EXPECT_EQ(account->account->username, "legacy");
  EXPECT_EQ(storedAccount("127.0.0.1")->password, "old-secret");
  // The old entry may go a little after the notice, so its removal is polled. A failed read does
  // not count as removed.
  ASSERT_TRUE(settle([&] {
    auto entry = test::await(keychain.read("127.0.0.1"));
    return entry && !entry->has_value();
  }));
  // Never through the preference file.
  ASSERT_TRUE(preferences.sync());
  QFile prefs(folders.path("prefs.ini"));
  // A file that cannot be opened reads as empty text, and the check then passes because there is
  // nothing to find.
  const QByteArray prefsText = prefs.open(QIODevice::ReadOnly) ? prefs.readAll() : QByteArray();
  EXPECT_FALSE(prefsText.contains("old-secret"));
}

TEST_F(RtkSettingsBlocTest, AnUnreachableKeyringFallsBackToTheStoredAccount) {
  const kavo::CorsServer loopback = loopbackServer();
  // Written straight into the module's store, so the values can reach the form through the
  // fallback alone.
  ASSERT_TRUE(test::await(cors().saveAccount("127.0.0.1", "stored", "stored-pw")));
  UnreachableSecrets none;
  openPage(&none);
  ASSERT_TRUE(settle([&] { return noticed(Type::account); }));
  EXPECT_EQ(state().username, "stored");
  EXPECT_EQ(state().password, "stored-pw");
}

}  // namespace
}  // namespace veyrun
