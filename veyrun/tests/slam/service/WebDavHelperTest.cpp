/*
 * Checks which address, account and limits a WebDavHelper ends up with, and that its client really
 * uses them. The address is chosen from an explicit ip, the scanner's API address or a default for
 * the scanner's generation, without any request. The account tests read the Authorization header
 * that reaches a scripted peer, first with accounts passed in and then with accounts read from
 * preferences. The sdcard test writes through an Apache server and looks at the file on disk.
 * Settings from counted() tally the requests and keep them on loopback.
 */
#include "slam/service/WebDavHelper.h"

#include <map>

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "app/Preferences.h"
#include "common/webdav/ApacheDav.h"
#include "common/webdav/ScriptedHttpServer.h"
#include "support/TestTimeout.h"

namespace veyrun {
namespace {

// Answers with the same scanner each time; built without an argument, it reports that there is
// none.
class FixedScanner final : public WebDavHelper::ScannerSource {
 public:
  explicit FixedScanner(std::optional<WebDavHelper::CurrentScanner> scanner = {})
      : scanner(std::move(scanner)) {}
  std::optional<WebDavHelper::CurrentScanner> currentScanner() const override { return scanner; }

 private:
  std::optional<WebDavHelper::CurrentScanner> scanner;
};

// Counts requests and refuses any that would leave loopback; the default
// hosts are only compared as text.
WebDavHelper::Settings counted(int& requests, int port = 8080) {
  WebDavHelper::Settings settings;
  settings.port = port;
  settings.dav.transferTimeout = std::chrono::milliseconds(3000);
  // Holds the counter by reference, so the int has to outlive each helper that uses these
  // settings; the tests declare it before the helper.
  settings.dav.allowRequest = [&requests](const QUrl& url) {
    // Counted before the verdict, so a refused request shows in the tally too. A count of 0
    // therefore means that none was even tried.
    ++requests;
    // Only a literal address can pass: a host name such as "localhost" does not parse as a
    // QHostAddress and is refused.
    return QHostAddress(url.host()).isLoopback();
  };
  return settings;
}

struct AddressCase {
  const char* name;
  // Two levels of absence: an empty optional means no scanner, while a scanner whose own address
  // is empty falls back to the default for its generation.
  std::optional<WebDavHelper::CurrentScanner> current;
  std::optional<QString> ip;
  const char* expectedIp;
  const char* expectedUrl;
};

class WebDavHelperAddressTest : public ::testing::TestWithParam<AddressCase> {};

TEST_P(WebDavHelperAddressTest, choosesTheAddressWithoutSendingAnything) {
  int requests = 0;
  const FixedScanner scanners(GetParam().current);
  WebDavHelper helper(scanners, {.ip = GetParam().ip, .username = {}, .password = {}},
                      counted(requests));
  EXPECT_EQ(helper.ip(), GetParam().expectedIp);
  EXPECT_EQ(helper.baseUrl(), GetParam().expectedUrl);
  // Asks the client as well as the helper, since it is the client's URL that requests are built
  // from.
  EXPECT_EQ(helper.client().baseUrl().toString(), GetParam().expectedUrl);
  EXPECT_EQ(helper.port(), 8080);
  EXPECT_EQ(requests, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, WebDavHelperAddressTest,
    ::testing::Values(
        AddressCase{"secondGenerationDefault", WebDavHelper::CurrentScanner{true, std::nullopt},
                    std::nullopt, "10.201.126.1", "http://10.201.126.1:8080/"},
        AddressCase{"firstGenerationDefault", WebDavHelper::CurrentScanner{false, std::nullopt},
                    std::nullopt, "192.168.10.1", "http://192.168.10.1:8080/"},
        AddressCase{"apiAddress", WebDavHelper::CurrentScanner{true, QString("10.0.0.7")},
                    std::nullopt, "10.0.0.7", "http://10.0.0.7:8080/"},
        AddressCase{"explicitIpWins", WebDavHelper::CurrentScanner{true, QString("10.0.0.7")},
                    QString("192.168.1.20"), "192.168.1.20", "http://192.168.1.20:8080/"},
        AddressCase{"ipv6", std::nullopt, QString("fe80::1"), "fe80::1", "http://[fe80::1]:8080/"},
        AddressCase{"noScanner", std::nullopt, std::nullopt, "", "http://:8080/"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WebDavHelperTest, withoutAScannerEveryOperationFailsAtOnce) {
  int requests = 0;
  const FixedScanner none;
  WebDavHelper helper(none, {}, counted(requests));
  auto listed = test::await(helper.client().ls("/"));
  ASSERT_FALSE(listed);
  EXPECT_EQ(listed.error().code.kind, DavErrorKind::network);
  // The hostless URL fails before the request check is reached, so the caller gets a network error
  // without any wait for a time-out.
  EXPECT_EQ(requests, 0);
}

struct AccountCase {
  const char* name;
  std::optional<QString> username;
  std::optional<QString> password;
  const char* sent;  // user:password
};

class WebDavHelperAccountTest : public ::testing::TestWithParam<AccountCase> {};

TEST_P(WebDavHelperAccountTest, sendsTheChosenAccount) {
  test::ScriptedHttpServer peer;
  // The challenge makes the client repeat the request with its account; the 404 then ends the
  // operation. That is why two requests are expected and the second one holds the header.
  peer.script(test::ScriptedHttpServer::reply(401, {}, "WWW-Authenticate: Basic realm=\"r\"\r\n"));
  peer.script(test::ScriptedHttpServer::reply(404));
  int requests = 0;
  const FixedScanner none;
  WebDavHelper helper(none,
                      {.ip = QString("127.0.0.1"),
                       .username = GetParam().username,
                       .password = GetParam().password},
                      counted(requests, QUrl(peer.url()).port()));
  EXPECT_EQ(helper.username(), GetParam().username.value_or("quibex"));
  EXPECT_TRUE(peer.requests().empty()) << "construction sends nothing";
  (void)test::await(helper.client().remove("/x"));
  ASSERT_EQ(peer.requests().size(), 2u);
  EXPECT_EQ(peer.requests().back().headers.value("authorization"),
            "Basic " + QByteArray(GetParam().sent).toBase64());
}

// User name and password fall back separately: a name given without a password is sent with the
// default password, not with one that matches the name.
INSTANTIATE_TEST_SUITE_P(
    Rows, WebDavHelperAccountTest,
    ::testing::Values(AccountCase{"default", std::nullopt, std::nullopt, "quibex:quibex"},
                      AccountCase{"onlyUserName", QString("brumqelt4"), std::nullopt,
                                  "brumqelt4:quibex"},
                      AccountCase{"calibration", QString("brumqelt4"), QString("brumqelt4"),
                                  "brumqelt4:brumqelt4"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WebDavHelperTest, sdcardWritesAndReadsTheFolderOnTheServer) {
  test::ApacheDav& apache = test::ApacheDav::shared();
  ASSERT_TRUE(apache.isRunning()) << apache.errorLog().toStdString();
  const QString folder = apache.makeTestFolder();
  int requests = 0;
  auto sdcard = WebDavHelper::sdcard("127.0.0.1", counted(requests, apache.port()));
  auto written = test::await(sdcard->write("/" + folder + "/prj/oriented.txt", "projection"));
  ASSERT_TRUE(written) << written.error().detail.toStdString();
  // Read from the server's disk and not through the helper, so a fault shared by writing and
  // reading cannot hide.
  QFile file(QDir(apache.documentRoot()).filePath(folder + "/prj/oriented.txt"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), "projection");
  auto listed = test::await(sdcard->readDir("/" + folder + "/prj"));
  ASSERT_TRUE(listed);
  // The folder's own entry, which a WebDAV listing of depth 1 includes, must not appear among the
  // results; the one left is the file, with its full path from the server's root.
  ASSERT_EQ(listed->size(), 1u);
  EXPECT_EQ(listed->front().path, "/" + folder + "/prj/oriented.txt");
}

struct StoredAccountsCase {
  const char* name;
  std::map<QString, QString> stored;  // preference key to value
  const char* defaultAccount;         // user:password sent without an account given
  const char* calibrationAccount;
  // Written as shifts in the rows: 16 << 20 is 16777216 bytes, and 1 << 20 is the 1048576 stored
  // as text in the "installed" row.
  qint64 maxAnswerBytes;
};

class WebDavSettingsPreferenceTest : public ::testing::TestWithParam<StoredAccountsCase> {};

// What an installation writes in the preferences is what the helper signs in with; without
// it, the scanners' built-in accounts.
TEST_P(WebDavSettingsPreferenceTest, theAccountsComeFromThePreferences) {
  QTemporaryDir folder;
  Preferences preferences(folder.filePath("prefs.ini"));
  // Stored before the settings are read from the preferences, so that fromPreferences() sees the
  // row's values.
  for (const auto& [key, value] : GetParam().stored) preferences.setText(key, value);
  WebDavHelper::Settings settings = WebDavSettings::fromPreferences(preferences);
  EXPECT_EQ(settings.calibrationAccount.username + ':' + settings.calibrationAccount.password,
            GetParam().calibrationAccount);
  EXPECT_EQ(settings.dav.maxAnswerBytes, GetParam().maxAnswerBytes);

  test::ScriptedHttpServer peer;
  peer.script(test::ScriptedHttpServer::reply(401, {}, "WWW-Authenticate: Basic realm=\"r\"\r\n"));
  peer.script(test::ScriptedHttpServer::reply(404));
  int requests = 0;
  const WebDavHelper::Settings loopback = counted(requests, QUrl(peer.url()).port());
  // Only the port, the time-out and the request check are taken over. Replacing the settings as a
  // whole would throw away the accounts and the answer limit that came from the preferences.
  settings.port = loopback.port;
  settings.dav.transferTimeout = loopback.dav.transferTimeout;
  settings.dav.allowRequest = loopback.dav.allowRequest;
  const FixedScanner none;
  // No account is given here, so the header must show the default account from the settings.
  WebDavHelper helper(none, {.ip = QString("127.0.0.1"), .username = {}, .password = {}}, settings);
  (void)test::await(helper.client().remove("/x"));
  ASSERT_EQ(peer.requests().size(), 2u);
  EXPECT_EQ(peer.requests().back().headers.value("authorization"),
            "Basic " + QByteArray(GetParam().defaultAccount).toBase64());
}

// Each key falls back by itself: "onlyAPassword" keeps the built-in user name beside the stored
// password. A limit that is not a number, "a lot", gives the built-in 16 MB and not 0.
INSTANTIATE_TEST_SUITE_P(Rows, WebDavSettingsPreferenceTest,
                         ::testing::Values(
                             StoredAccountsCase{
                                 "builtIn", {}, "quibex:quibex", "brumqelt4:brumqelt4", 16 << 20},
                             StoredAccountsCase{"installed",
                                                {{"WebDav.defaultAccount.username", "field"},
                                                 {"WebDav.defaultAccount.password", "s3cret"},
                                                 {"WebDav.calibrationAccount.username", "calib"},
                                                 {"WebDav.calibrationAccount.password", "other"},
                                                 {"WebDav.maxAnswerBytes", "1048576"}},
                                                "field:s3cret",
                                                "calib:other",
                                                1 << 20},
                             StoredAccountsCase{"onlyAPassword",
                                                {{"WebDav.defaultAccount.password", "changed"},
                                                 {"WebDav.maxAnswerBytes", "a lot"}},
                                                "quibex:changed",
                                                "brumqelt4:brumqelt4",
                                                16 << 20}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace veyrun
