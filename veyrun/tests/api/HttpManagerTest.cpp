/*
 * Checks how the client turns answers, failures and settings into a ResultData, toasts and
 * logouts. In most tests the fixture starts a local server and points the client at it; the test
 * scripts an answer, sends a request, awaits the result and then reads what the server logged. The
 * client's callbacks read and write the fixture's fields, so a test can change the token or locale
 * between two requests. Tests of the timeout and header rules look at a prepared request instead
 * of sending one.
 */
#include "api/HttpManager.h"

#include <optional>
#include <vector>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTcpServer>

#include <gtest/gtest.h>

#include "api/FakeCloud.h"
#include "api/RequestInterceptor.h"
#include "support/LogLines.h"
#include "support/TempFolders.h"
#include "support/TestTimeout.h"

namespace veyrun::api {
namespace {

using test::await;
using test::FakeCloud;

// Text gets quotes and a missing value does not, so a null message and an empty one compare as
// different and read differently in a failure.
QString printed(const std::optional<QString>& text) {
  return text ? QStringLiteral("\"%1\"").arg(*text) : QStringLiteral("null");
}

// The client against the fake cloud, with the app's reactions recorded.
class HttpManagerTest : public ::testing::Test {
 protected:
  // The base can be set only here, once the server has told its port. A failed assertion in SetUp
  // keeps the test body from running.
  void SetUp() override {
    ASSERT_TRUE(cloud.isListening());
    http.useBase(airport());
  }

  // Both services live on the same server and differ only in the path, which is enough for the
  // client to apply different content types and token rules.
  [[nodiscard]] QString airport() const { return cloud.origin() + QStringLiteral("/aiot"); }
  [[nodiscard]] QString userService() const { return cloud.origin() + QStringLiteral("/v2"); }

  // The callbacks capture the fixture and look up token and locale when called, so later changes
  // to those fields take effect. The fixture must therefore outlive a client built from them.
  CloudDeps makeDeps(CloudTimeouts timeouts) {
    return {
        .airportUrl = [this] { return airport(); },
        .token = [this] { return token; },
        .locale = [this] { return locale; },
        .toast = [this](const QString& text) { toasts << text; },
        .logOut = [this] { ++logOuts; },
        .slam = {},
        .timeouts = timeouts,
    };
  }
  // Short limits let the timeout tests end quickly. The receive limit of 800 ms still leaves room
  // for the answers that tests delay by 200 or 300 ms.
  static CloudTimeouts shortTimeouts() {
    CloudTimeouts timeouts;
    timeouts.cloudConnect = std::chrono::milliseconds(1500);
    timeouts.receive = std::chrono::milliseconds(800);
    return timeouts;
  }

  test::TempFolders folders;
  FakeCloud cloud;
  // No value means signed out, which is not the same as an empty token: the header is then left
  // out.
  std::optional<QString> token = QStringLiteral("device-cloud-token-77");
  std::optional<SupportedLocale> locale;
  QStringList toasts;
  int logOuts = 0;
  // Declared last, so it is destroyed first, while the fields its callbacks use still exist.
  HttpManager http{makeDeps(shortTimeouts())};
};

// Each row scripts one answer and checks the result and the toasts together, because the message
// returned and the text shown can differ.
TEST_F(HttpManagerTest, answersFollowTheStatusTable) {
  struct Case {
    const char* name;
    QJsonObject rule;
    bool showErrMsg;
    bool isSuccess;
    // The HTTP code, not the status inside the body: a refusal with status 4 still has code 200
    // here.
    int code;
    // No value means the result has no message at all, as for a list body. An empty string is a
    // separate outcome, as for a 204.
    std::optional<QString> message;
    QStringList toasts;
  };
  // Builds a body with status, data and message. An undefined message leaves the key out, which
  // lets a row test an absent message rather than a null one.
  const auto envelope = [](QJsonValue status, QJsonValue message) {
    QJsonObject body{{"status", status}, {"data", QJsonObject{{"k", 1}}}};
    if (!message.isUndefined()) body.insert("message", message);
    return QJsonObject{{"json", body}};
  };
  // Statuses 0 and 2 succeed. Statuses 4 and 7 show the server's own message, while 80 to 112 in
  // this table replace it with a fixed text: 100 with "whatever" becomes "User does not exist". A
  // status that is text or a fraction fails without a toast but keeps its message. With HTTP 500
  // the result keeps the body's "x" although the toast says "Request error", and an HTML body
  // gives an empty message. A 202 fails silently even with status 0 in its body.
  const Case cases[] = {
      {"status 0", envelope(0, "fine"), true, true, 200, "fine", {}},
      {"status 2", envelope(2, "also"), true, true, 200, "also", {}},
      {"status 4", envelope(4, "refused here"), true, false, 200, "refused here", {"refused here"}},
      {"status 4 quiet", envelope(4, "refused here"), false, false, 200, "refused here", {}},
      {"status 80",
       envelope(80, "x"),
       true,
       false,
       200,
       "SMS has already been sent",
       {"SMS has already been sent"}},
      {"status 81",
       envelope(81, "x"),
       true,
       false,
       200,
       "Incorrect verification code",
       {"Incorrect verification code"}},
      {"status 90",
       envelope(90, "x"),
       true,
       false,
       200,
       "This user already exists",
       {"This user already exists"}},
      {"status 100",
       envelope(100, "whatever"),
       true,
       false,
       200,
       "User does not exist",
       {"User does not exist"}},
      {"status 101",
       envelope(101, "x"),
       true,
       false,
       200,
       "Too many failed attempts. Please try again after 5 minutes",
       {"Too many failed attempts. Please try again after 5 minutes"}},
      {"status 110",
       envelope(110, "x"),
       true,
       false,
       200,
       "The new password cannot be the same as the old password",
       {"The new password cannot be the same as the old password"}},
      {"status 111",
       envelope(111, "x"),
       true,
       false,
       200,
       "The password cannot be less than 6 characters",
       {"The password cannot be less than 6 characters"}},
      {"status 112",
       envelope(112, "x"),
       true,
       false,
       200,
       "Wrong old password",
       {"Wrong old password"}},
      {"unlisted with message", envelope(7, "seven"), true, false, 200, "seven", {"seven"}},
      {"unlisted without message",
       envelope(7, QJsonValue::Undefined),
       true,
       false,
       200,
       std::nullopt,
       {}},
      {"status absent",
       QJsonObject{{"json", QJsonObject{{"message", "m"}}}},
       true,
       false,
       200,
       "m",
       {"m"}},
      {"status as text", envelope("0", "text zero"), true, false, 200, "text zero", {}},
      {"status as fraction", envelope(0.5, "half"), true, false, 200, "half", {}},
      {"list body", QJsonObject{{"json", QJsonArray{1, 2}}}, true, false, 200, std::nullopt, {}},
      {"plain text",
       QJsonObject{{"text", "service says no"}},
       true,
       false,
       200,
       "service says no",
       {"service says no"}},
      {"not UTF-8",
       QJsonObject{{"base64", "/w=="}, {"content_type", "application/json"}},
       true,
       false,
       200,
       QString::fromUtf8("\xef\xbf\xbd"),
       {QString::fromUtf8("\xef\xbf\xbd")}},
      {"204", QJsonObject{{"status", 204}}, true, false, 204, "", {}},
      {"202 with envelope",
       QJsonObject{{"status", 202}, {"json", QJsonObject{{"status", 0}}}},
       true,
       false,
       202,
       "",
       {}},
      {"500 with JSON",
       QJsonObject{{"status", 500}, {"json", QJsonObject{{"message", "x"}}}},
       true,
       false,
       500,
       "x",
       {"Request error"}},
      {"500 with HTML",
       QJsonObject{{"status", 500}, {"text", "<html>boom</html>"}, {"content_type", "text/html"}},
       true,
       false,
       500,
       "",
       {"Request error"}},
      {"404 quiet",
       QJsonObject{{"status", 404}, {"json", QJsonObject{{"message", "gone"}}}},
       false,
       false,
       404,
       "gone",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The table is const, so the path is added to a copy. It ties the rule to the one endpoint
    // that the loop calls.
    QJsonObject rule = c.rule;
    rule.insert("path", "/aiot/api/system/user/info");
    cloud.script({rule});
    // Cleared for each row, since the comparison below is with the whole list.
    toasts.clear();
    const ResultData result =
        await(http.post("/api/system/user/info", {.params = {}, .showErrMsg = c.showErrMsg}));
    EXPECT_EQ(result.isSuccess, c.isSuccess);
    EXPECT_EQ(result.code, c.code);
    EXPECT_EQ(printed(result.message), printed(c.message));
    EXPECT_EQ(toasts, c.toasts);
  }
  // The counter is not reset in the loop, so this one check covers every row: none of these
  // statuses ends the login.
  EXPECT_EQ(logOuts, 0);
}

TEST_F(HttpManagerTest, aSuccessKeepsTheWholeEnvelopeAndTheHeaders) {
  const QJsonObject body{{"status", 0}, {"message", "ok"}, {"data", QJsonObject{{"token", "t"}}}};
  cloud.script({QJsonObject{{"json", body}}});
  const ResultData result = await(http.get("/api/device/slam/info"));
  ASSERT_TRUE(result.isSuccess);
  // The result's data is the full body with status and message, not just its "data" member.
  // Turning it back into JSON keeps the comparison free of the variant's number types.
  EXPECT_EQ(QJsonObject::fromVariantMap(result.data.toMap()), body);
  ASSERT_TRUE(result.headers.has_value());
  // The header is looked up by its lower-case name.
  EXPECT_EQ(result.headers->value("content-type").toString(), "application/json");
}

TEST_F(HttpManagerTest, anUnreadableStatusLogsOneLineAndShowsNothing) {
  // The status is the text "0" and there is no message, so the request fails with nothing to show
  // and the log line is the only trace.
  cloud.script({QJsonObject{{"json", QJsonObject{{"status", "0"}}}}});
  const ResultData result = await(http.post("/api/project/slam/info"));
  EXPECT_FALSE(result.isSuccess);
  EXPECT_EQ(result.code, 200);
  EXPECT_TRUE(toasts.isEmpty());
  // The line may reach the log after the result has arrived, so the test waits for it before
  // counting.
  ASSERT_TRUE(test::waitUntil([&] {
    return !test::logLines(folders.get().appSupport).filter("ResponseError====").isEmpty();
  }));
  const QStringList lines = test::logLines(folders.get().appSupport).filter("ResponseError====");
  ASSERT_EQ(lines.size(), 1);
  EXPECT_TRUE(lines[0].contains("ResponseInterceptor::onResponse")) << lines[0].toStdString();
  // The **** stands directly before the path given to post(), so the "/aiot" of the base does not
  // appear between them.
  EXPECT_TRUE(lines[0].contains("****/api/project/slam/info")) << lines[0].toStdString();
}

TEST_F(HttpManagerTest, aBodyOfMegabytesComesBackAsItsText) {
  // 8 characters repeated 500000 times make the 4000000 expected below. The text is no envelope,
  // so the request fails, yet its message must hold the whole body.
  cloud.script({QJsonObject{{"repeat", "abcdefgh"}, {"times", 500000}}});
  const ResultData result = await(http.post("/api/system/user/info", {.showErrMsg = false}));
  EXPECT_FALSE(result.isSuccess);
  EXPECT_EQ(result.code, 200);
  ASSERT_TRUE(result.message.has_value());
  EXPECT_EQ(result.message->size(), 4000000);
}

// Status 999 overrides showErrMsg = false. The result keeps the server's "expired" while the toast
// uses a fixed text.
TEST_F(HttpManagerTest, anEndedLoginIsShownPushesTheSignInAndLogsOutEvenWhenQuiet) {
  std::vector<QString> pushed;
  http.setRoutePusher([&](const QString& route) { pushed.push_back(route); });
  cloud.script({QJsonObject{{"json", QJsonObject{{"status", 999}, {"message", "expired"}}}}});
  const ResultData result = await(http.post("/api/system/user/info", {.showErrMsg = false}));
  EXPECT_FALSE(result.isSuccess);
  EXPECT_EQ(result.code, 200);
  EXPECT_EQ(result.message, "expired");
  EXPECT_EQ(toasts, QStringList{"Invalid or expired token"});
  EXPECT_EQ(pushed, std::vector<QString>{"/login"});
  EXPECT_EQ(logOuts, 1);

  // Two at once: each ends the login on its own.
  auto first = http.get("/api/device/slam/info");
  // Both requests are started before either is awaited, so they overlap.
  auto second = http.post("/api/system/user/info");
  (void)await(std::move(first));
  (void)await(std::move(second));
  // One from the first request and two from the pair. The client does not merge logouts that
  // happen together, so each count rises to 3.
  EXPECT_EQ(pushed.size(), 3u);
  EXPECT_EQ(logOuts, 3);
  EXPECT_EQ(toasts.size(), 3);
}

TEST_F(HttpManagerTest, withoutANavigatorAnEndedLoginStillLogsOut) {
  // No route pusher was set on this client. The missing sign-in page must not stop the toast or
  // the logout.
  cloud.script({QJsonObject{{"json", QJsonObject{{"status", 999}}}}});
  (void)await(http.post("/api/system/user/info"));
  EXPECT_EQ(logOuts, 1);
  EXPECT_EQ(toasts, QStringList{"Invalid or expired token"});
}

TEST_F(HttpManagerTest, eachBaseGetsItsContentTypeTokenAndLanguage) {
  // Three requests follow, with the base, token and locale changed in between. They are awaited
  // one by one, so the log holds them in the order used by the indexes below.
  locale = SupportedLocale{.languageCode = "zh", .countryCode = "TW"};
  (void)await(http.post("/api/system/user/info", {.params = QVariantMap{{"a", 1}}}));
  http.useBase(userService());
  (void)await(http.post("/user/login4client", {.params = QVariantMap{{"a", 1}}}));
  // From here on the app counts as signed out and has no chosen language.
  token.reset();
  locale.reset();
  http.useBase(airport());
  (void)await(http.get("/api/device/slam/info", {.params = {{"serial_no", "S 1&2"}}}));

  const auto requests = cloud.requests();
  ASSERT_EQ(requests.size(), 3u);
  const QJsonObject& device = requests[0];
  EXPECT_EQ(FakeCloud::header(device, "Content-Type"), "application/json; charset=utf-8");
  EXPECT_EQ(FakeCloud::header(device, "token"), "device-cloud-token-77");
  EXPECT_EQ(FakeCloud::header(device, "platform"), "VEYRUN");
  EXPECT_EQ(FakeCloud::header(device, "Accept-Language"), "zh-TW");
  EXPECT_EQ(device.value("json").toObject(), (QJsonObject{{"a", 1}}));

  const QJsonObject& user = requests[1];
  EXPECT_EQ(FakeCloud::header(user, "Content-Type"),
            "application/x-www-form-urlencoded;charset=utf-8");
  // The user service gets the token header with empty text although a token is set, so the device
  // cloud's token is not sent there.
  EXPECT_EQ(FakeCloud::header(user, "token"), "");
  EXPECT_EQ(FakeCloud::header(user, "platform"), "VEYRUN");
  // Form fields are text, so the number 1 arrives as "1", while the JSON body above keeps it a
  // number.
  EXPECT_EQ(FakeCloud::form(user), (std::vector<std::pair<QString, QString>>{{"a", "1"}}));

  const QJsonObject& signedOut = requests[2];
  EXPECT_EQ(signedOut.value("method").toString(), "GET");
  // Signed out, a device cloud request has no token header at all, unlike the empty one of the
  // user service.
  EXPECT_FALSE(FakeCloud::header(signedOut, "token").has_value());
  EXPECT_EQ(FakeCloud::header(signedOut, "Accept-Language"), "en");
  // The space and the & must be escaped in the address. Sent as it is, the & would split the value
  // into two fields.
  EXPECT_EQ(FakeCloud::query(signedOut),
            (std::vector<std::pair<QString, QString>>{{"serial_no", "S 1&2"}}));
}

TEST(RequestInterceptorTest, languageHeaderByLocale) {
  // Chinese drops the country for CN but keeps it for TW and HK. An empty country adds no dash, so
  // "ja" stays "ja", and no locale falls back to "en".
  const std::pair<std::optional<SupportedLocale>, QString> cases[] = {
      {std::nullopt, "en"},
      {SupportedLocale{.languageCode = "zh", .countryCode = "CN"}, "zh"},
      {SupportedLocale{.languageCode = "zh", .countryCode = "TW"}, "zh-TW"},
      {SupportedLocale{.languageCode = "zh", .countryCode = "HK"}, "zh-HK"},
      {SupportedLocale{.languageCode = "en", .countryCode = "US"}, "en-US"},
      {SupportedLocale{.languageCode = "ja", .countryCode = ""}, "ja"},
  };
  for (const auto& [locale, expected] : cases) {
    EXPECT_EQ(RequestInterceptor::getAcceptLanguage(locale), expected) << expected.toStdString();
  }
}

TEST_F(HttpManagerTest, typedFieldsReachTheCloudExactlyAsTyped) {
  // These characters have a meaning in a form body: & and = separate fields, + stands for a space
  // and % starts an escape. The text "email=x" after the line break would pass for another field
  // if the value were not encoded.
  const QString password = QString::fromUtf8("p&a=s+s%20 w\xc3\xb6rd\r\nemail=x");
  const QString email = QString::fromUtf8("A+B@Ex\xc3\xa4mple.com&token=1");
  http.useBase(userService());
  (void)await(http.post("/user/login4client",
                        {.params = QVariantMap{{"password", password}, {"email", email}}}));
  http.useBase(airport());
  (void)await(http.post("/api/system/user/login",
                        {.params = QVariantMap{{"token", password}, {"platform", email}}}));
  const auto requests = cloud.requests();
  ASSERT_EQ(requests.size(), 2u);
  // Email comes first although password was listed first, because QVariantMap sorts by key.
  EXPECT_EQ(FakeCloud::form(requests[0]),
            (std::vector<std::pair<QString, QString>>{{"email", email}, {"password", password}}));
  // The fields are named like two request headers but must stay in the body with the typed values.
  EXPECT_EQ(requests[1].value("json").toObject(),
            (QJsonObject{{"token", password}, {"platform", email}}));
}

TEST_F(HttpManagerTest, aFormFileGoesAsMultipartWithItsQuotedNameAndReportsProgress) {
  QByteArray bytes;
  // Multiplying by 7, an odd number, takes the low byte through all 256 values, so zero bytes and
  // line breaks are in the file too and must survive the upload.
  for (int i = 0; i < 300000; ++i) bytes.append(static_cast<char>(i * 7));
  const QString path = folders.path("log.zip");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
  // Closing writes out what is still buffered, so the client finds the complete file at the path.
  file.close();
  std::vector<std::pair<qint64, qint64>> progress;
  // Spaces and colons in the name make its quoting in the part's header matter.
  const QString name = QStringLiteral("appLog_2026-12-15 21:04:05.123.zip");
  const ResultData result = await(http.post(
      "/api/device/logfile/save",
      {.params = FormFile{.field = "file", .fileName = name, .filePath = path},
       .onSendProgress = [&](qint64 sent, qint64 total) { progress.emplace_back(sent, total); }}));
  EXPECT_TRUE(result.isSuccess);
  const auto requests = cloud.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_TRUE(
      FakeCloud::header(requests[0], "Content-Type")->startsWith("multipart/form-data; boundary="));
  EXPECT_TRUE(FakeCloud::header(requests[0], "token").has_value());
  const QJsonArray parts = requests[0].value("multipart").toArray();
  ASSERT_EQ(parts.size(), 1);
  EXPECT_EQ(parts[0]["name"].toString(), "file");
  EXPECT_EQ(parts[0]["filename"].toString(), name);
  // The log is JSON, so the file's bytes are recorded there as base64.
  EXPECT_EQ(QByteArray::fromBase64(parts[0]["data"].toString().toLatin1()), bytes);
  ASSERT_FALSE(progress.empty());
  // The last report must have everything sent.
  EXPECT_EQ(progress.back().first, progress.back().second);
  // The total counts the whole body with its boundaries and part headers, so it is larger than the
  // file's 300000 bytes.
  EXPECT_GT(progress.back().second, bytes.size());
}

TEST_F(HttpManagerTest, aClosedPortIsATransportFailureWithItsToast) {
  QTcpServer probe;
  // Port 0 lets the system choose a free port. Closing the listener then leaves a port number
  // where a connection is refused at once.
  ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
  const quint16 port = probe.serverPort();
  probe.close();
  http.useBase(QStringLiteral("http://127.0.0.1:%1/aiot").arg(port));
  const ResultData result = await(http.post("/api/system/user/info"));
  EXPECT_FALSE(result.isSuccess);
  // 666 is the result code for a failed connection. No answer came, so data is null and there are
  // no headers, but the message is an empty string rather than null.
  EXPECT_EQ(result.code, 666);
  EXPECT_TRUE(result.data.isNull());
  EXPECT_EQ(result.message, "");
  EXPECT_FALSE(result.headers.has_value());
  EXPECT_EQ(toasts, QStringList{"Request error"});
}

TEST_F(HttpManagerTest, aServerThatNeverAnswersEndsAfterTheReceiveTimeout) {
  cloud.script({QJsonObject{{"action", "hang"}}});
  const ResultData result = await(http.post("/api/system/user/info"));
  // A receive timeout gives -2, which sets it apart from the 666 of a broken connection. The
  // script still applies to the second request, which stays quiet.
  EXPECT_EQ(result.code, -2);
  EXPECT_EQ(toasts, QStringList{"Request error"});
  toasts.clear();
  (void)await(http.post("/api/system/user/info", {.showErrMsg = false}));
  EXPECT_TRUE(toasts.isEmpty());
}

TEST_F(HttpManagerTest, aSlowAnswerWithinTheReceiveTimeoutArrives) {
  // 300 ms is below the fixture's receive limit of 800 ms, so the delay alone must not fail the
  // request.
  cloud.script({QJsonObject{{"delay_ms", 300}, {"json", QJsonObject{{"status", 0}}}}});
  EXPECT_TRUE(await(http.post("/api/system/user/info")).isSuccess);
}

TEST_F(HttpManagerTest, aConnectionClosedWithoutAnswerIsATransportFailure) {
  cloud.script({QJsonObject{{"action", "close"}}});
  const ResultData result = await(http.post("/api/system/user/info"));
  // The connection was made and then dropped, yet the code is the same as for a refused one.
  EXPECT_EQ(result.code, 666);
  EXPECT_EQ(toasts, QStringList{"Request error"});
}

TEST_F(HttpManagerTest, aConnectThatNeverCompletesTimesOut) {
  // A second server, started in blackhole mode, takes the place of the fixture's. The connect
  // limit of 1500 ms ends the attempt with the same code as a receive timeout.
  FakeCloud blackhole(std::nullopt, true);
  ASSERT_TRUE(blackhole.isListening());
  http.useBase(blackhole.origin() + "/aiot");
  const ResultData result = await(http.get("/api/device/slam/info"));
  EXPECT_EQ(result.code, -2);
  EXPECT_TRUE(result.data.isNull());
}

TEST_F(HttpManagerTest, aCancelledRequestAnswers101WithoutToast) {
  cloud.script({QJsonObject{{"action", "hang"}}});
  CancelToken cancel;
  auto pending = http.get("/api/project/slam/list", {.params = {}, .cancelToken = cancel});
  // Waits until the server has logged the request, so the cancel hits one that is already under
  // way and not one still to be sent.
  ASSERT_TRUE(test::waitUntil([&] { return !cloud.requests().empty(); }));
  cancel.cancel("page left");
  const ResultData result = await(std::move(pending));
  EXPECT_EQ(result.code, 101);
  EXPECT_TRUE(toasts.isEmpty());

  // A token cancelled before the call must give the same answer as one cancelled halfway.
  CancelToken early;
  early.cancel("before");
  EXPECT_EQ(await(http.get("/api/project/slam/list", {.params = {}, .cancelToken = early})).code,
            101);
  EXPECT_TRUE(toasts.isEmpty());
}

TEST_F(HttpManagerTest, aRequestKeepsTheDefaultsItWasMadeWith) {
  // The delay keeps the first request open while the base changes twice below.
  cloud.script({QJsonObject{{"delay_ms", 200}, {"json", QJsonObject{{"status", 0}}}}});
  auto first = http.post("/api/system/user/info");
  http.useBase(QStringLiteral("http://192.168.1.20:8080"));
  const CloudRequest later = http.prepare("POST", "/x", {}, {}, true);
  // The later request already follows the scanner rules. The fixture shortens only the cloud's
  // connect limit, so the scanner default of 10 seconds shows here.
  EXPECT_EQ(later.connectTimeout, std::chrono::milliseconds(10000));
  http.useBase(airport());
  // Success shows that the first request still went to the address that was set when it was made.
  EXPECT_TRUE(await(std::move(first)).isSuccess);
}

TEST(HttpManagerRulesTest, scannerAndCloudBasesGetTheirRules) {
  // Nothing is sent in this test, so the toast and logout callbacks can stay empty.
  const CloudDeps deps{.airportUrl = [] { return QStringLiteral("https://cloud.example/aiot"); },
                       .token = [] { return std::optional<QString>("tk"); },
                       .locale = [] { return std::optional<SupportedLocale>(); },
                       .toast = {},
                       .logOut = {},
                       .slam = {},
                       .timeouts = {}};
  HttpManager http(deps);
  struct Case {
    const char* base;
    QByteArray method;
    const char* path;
    int connectMs;
    const char* contentType;
    // Empty text means the header is present without a token. Only the base equal to airportUrl
    // expects "tk".
    std::optional<QString> token;
  };
  const char* json = jsonContentType;
  const char* form = formContentType;
  const Case cases[] = {
      {"http://192.168.1.20:8080", "POST", "/api/x", 10000, json, ""},
      {"http://192.168.1.20:8080", "GET", "/api/x", 10000, form, ""},
      {"http://192.168.1.20:8080", "GET", "/files/", 5000, form, ""},
      {"http://10.201.126.1:19700", "POST", "/api/format_storage", 60000, json, ""},
      {"http://192.168.10.1:19700", "POST", "/api/format_storage/", 60000, json, ""},
      {"https://cloud.example/aiot", "GET", "/api/x/", 35000, json, "tk"},
      {"https://cloud.example/v2", "POST", "/user/login4client", 35000, form, ""},
      {"http://127.0.0.1:8080", "POST", "/api/x", 35000, form, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.base) + c.path);
    // One client serves all rows, so each base must fully replace the rules of the row before.
    http.useBase(QString::fromLatin1(c.base));
    const CloudRequest request = http.prepare(c.method, c.path, {}, {}, true);
    EXPECT_EQ(request.connectTimeout.count(), c.connectMs);
    EXPECT_EQ(request.receiveTimeout.count(), 60000);
    EXPECT_EQ(request.contentType, c.contentType);
    // Looking the header up with at() also demands that it exists, so an empty token is not
    // mistaken for a missing one.
    EXPECT_EQ(request.headers.at("token"), c.token);
    EXPECT_EQ(request.headers.at("platform"), "VEYRUN");
  }
}

TEST_F(HttpManagerTest, aScannerOriginGetsScannerRulesAndNoToasts) {
  // The fake stands at the origin the scanner settings name, so the client takes it for one.
  CloudDeps deps = makeDeps(shortTimeouts());
  // The port and first host match the fake server, so its bare origin counts as a scanner. Without
  // these settings it would be treated as a cloud address.
  deps.slam = SlamApiSettings{
      .port = cloud.listeningPort(), .pellarHost = "127.0.0.1", .sorvikHost = "10.201.126.1"};
  HttpManager scanner(std::move(deps));
  scanner.useBase(cloud.origin());
  // 10 seconds instead of the fixture's 1.5 for the cloud proves that the scanner rules apply.
  EXPECT_EQ(scanner.connectTimeout(), std::chrono::milliseconds(10000));
  // On the cloud, status 4 with a message and HTTP 500 each raise a toast. The same answers from a
  // scanner must fail without one.
  cloud.script({QJsonObject{{"json", QJsonObject{{"status", 4}, {"message", "no"}}}}});
  const ResultData refused = await(scanner.post("/api/x", {.params = QVariantMap{{"a", "b"}}}));
  EXPECT_FALSE(refused.isSuccess);
  cloud.script({QJsonObject{{"status", 500}}});
  EXPECT_EQ(await(scanner.post("/api/x")).code, 500);
  EXPECT_TRUE(toasts.isEmpty());
  const auto requests = cloud.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(FakeCloud::header(requests[0], "Content-Type"), "application/json; charset=utf-8");
  // The fixture's token is set, yet the scanner receives only an empty header.
  EXPECT_EQ(FakeCloud::header(requests[0], "token"), "");
}

TEST(HttpManagerDefaultsTest, theDefaultTimeoutTable) {
  // Default dependencies leave the built-in limits in place, which the fixture's short ones would
  // hide.
  HttpManager http(CloudDeps{});
  http.useBase(QStringLiteral("https://cloud.example/aiot"));
  EXPECT_EQ(http.connectTimeout(), std::chrono::milliseconds(35000));
  http.useBase(QStringLiteral("http://192.168.1.20"));
  EXPECT_EQ(http.connectTimeout(), std::chrono::milliseconds(10000));
  // Passing no base changes nothing: the scanner address set before stays, and with it the 10
  // seconds.
  http.useBase(std::nullopt);
  EXPECT_EQ(http.connectTimeout(), std::chrono::milliseconds(10000));
  EXPECT_EQ(http.baseUrl(), "http://192.168.1.20");
  EXPECT_EQ(http.prepare("GET", "/x", {}, {}, true).receiveTimeout,
            std::chrono::milliseconds(60000));
}

TEST(ResultDataTest, theTextForm) {
  const ResultData result{.data = QVariantMap{{"status", 4}},
                          .isSuccess = false,
                          .code = 200,
                          .headers = QVariantMap{{"a", "b"}},
                          .message = "no"};
  // Data and headers print as JSON and the message without quotes. The label "status" carries the
  // HTTP code 200, not the status 4 inside the data.
  EXPECT_EQ(
      result.toString(),
      R"(ResultData{data: {"status":4}, isSuccess: false, status: 200, headers: {"a":"b"}, message: no})");
  // Missing data and headers print as null, while the message is empty: the error's own text "x"
  // is not passed on.
  EXPECT_EQ(HttpManager::resultError({HttpErrorKind::connectionError, "x", std::nullopt, {}, {}})
                .toString(),
            "ResultData{data: null, isSuccess: false, status: 666, headers: null, message: }");
}

// TLS against the fake: a CA the test made is trusted, another certificate is not.
class HttpManagerTlsTest : public HttpManagerTest {
 protected:
  // Replaces the base fixture's SetUp without calling it, so the client has no base until the test
  // sets one.
  void SetUp() override {
    ASSERT_TRUE(certificates.isReady());
    // Saved before the change, because the default configuration is shared by the whole process
    // and TearDown has to put it back for the tests that follow.
    previous = QSslConfiguration::defaultConfiguration();
    QSslConfiguration trusting = previous;
    // The test CA is added to a copy of the current configuration, so the authorities already in
    // it remain.
    trusting.addCaCertificates(QSslCertificate::fromPath(certificates.path("ca.pem")));
    QSslConfiguration::setDefaultConfiguration(trusting);
  }
  void TearDown() override { QSslConfiguration::setDefaultConfiguration(previous); }

  test::TestCertificates certificates;
  QSslConfiguration previous;
};

TEST_F(HttpManagerTlsTest, aTrustedCertificateServesAndAnUntrustedOneFailsBeforeTheBody) {
  FakeCloud secure(certificates.trusted());
  ASSERT_TRUE(secure.isListening());
  http.useBase(secure.origin("https") + "/v2");
  EXPECT_TRUE(await(http.post("/user/login4client", {.params = QVariantMap{{"password", "pw"}}}))
                  .isSuccess);
  // The log entry shows that the request reached this server over TLS.
  EXPECT_EQ(secure.requests().size(), 1u);

  // The first server is still running, but the new base leads to this one's port, so the two logs
  // stay separate.
  FakeCloud rogue(certificates.untrusted());
  ASSERT_TRUE(rogue.isListening());
  http.useBase(rogue.origin("https") + "/v2");
  const ResultData result =
      await(http.post("/user/login4client", {.params = QVariantMap{{"password", "pw"}}}));
  // A rejected certificate counts as a failed connection, with the same code and toast as a
  // refused one.
  EXPECT_EQ(result.code, 666);
  EXPECT_EQ(toasts, QStringList{"Request error"});
  // The handshake fails before any HTTP is sent, so the password never reaches the untrusted
  // server and its log stays empty.
  EXPECT_TRUE(rogue.requests().empty());
}

}  // namespace
}  // namespace veyrun::api
