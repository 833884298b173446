/*
 * Pins down what the API functions put on the wire: method, path, headers and parameters, and
 * which failures reach the user as toasts. The functions under test find their client and settings
 * through the installed HttpManager and Global, so the fixture installs both before a test and
 * removes them after it. Two tables hold a call and the request expected from it, one for the
 * device cloud with JSON or query parameters and one for the user service with form fields. The
 * remaining tests cover quiet failures, the log upload and a missing token.
 */
#include <algorithm>
#include <functional>
#include <map>
#include <memory>

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "api/ApiAirport.h"
#include "api/ApiAuth.h"
#include "api/FakeCloud.h"
#include "api/HttpManager.h"
#include "app/Global.h"
#include "support/TestGlobal.h"
#include "support/TestTimeout.h"

namespace veyrun::api {
namespace {

using test::await;
using test::FakeCloud;
using Fields = std::vector<std::pair<QString, QString>>;

// The app's global state pointed at the fake cloud (a test environment: plain HTTP), and a
// client reading it as production's does.
class ApiEndpointsTest : public ::testing::Test {
 protected:
  // The order matters: the settings go in before Global takes over the deps, the environment is
  // loaded before the URLs are set, and the token can be stored only once the instance is
  // installed.
  void SetUp() override {
    ASSERT_TRUE(cloud.isListening());
    GlobalDeps deps = test::globalDeps(folders, secrets);
    deps.settings.hosts.testHost = cloud.host();
    deps.prefs->setText("localEnv", "dev");
    auto global = std::make_unique<Global>(std::move(deps));
    global->loadEnv();
    global->setUrls();
    Global::install(std::move(global));
    await(Global::instance().setToken(QStringLiteral("dc-token")));
    // Only the address of a fixture member is installed, so TearDown has to withdraw it before the
    // fixture is destroyed.
    HttpManager::install(&http);
  }
  void TearDown() override {
    // The manager goes first because its callbacks read Global::instance(), which the next line
    // takes away.
    HttpManager::install(nullptr);
    Global::install(nullptr);
  }

  // Works on its own copy. The tables list their fields by name in ascending order, so the order
  // in which a request carries them plays no part.
  static Fields sorted(Fields fields) {
    std::sort(fields.begin(), fields.end());
    return fields;
  }

  test::TempFolders folders;
  std::map<QString, QString> secrets;
  FakeCloud cloud;
  QStringList toasts;
  // The manager is built before SetUp installs Global, so the callbacks look the instance up when
  // they are called and capture no value from it.
  HttpManager http{CloudDeps{
      .airportUrl = [] { return Global::instance().airportUrl(); },
      .token = [] { return Global::instance().token(); },
      .locale = [] { return Global::instance().locale(); },
      .toast = [this](const QString& text) { toasts << text; },
      .logOut = [] {},
      .slam = {},
      .timeouts = {},
  }};
};

TEST_F(ApiEndpointsTest, theBasesComeFromTheServiceHostSetting) {
  // Both bases share the fake's origin and differ only in their path, which is how the tables
  // below tell a device cloud request from a user service one.
  EXPECT_EQ(Global::instance().airportUrl(), cloud.origin() + "/aiot");
  EXPECT_EQ(Global::instance().cloudUrl(), cloud.origin() + "/v2");
}

TEST_F(ApiEndpointsTest, deviceCloudEndpointsSendTheirMethodPathAndMembers) {
  struct Case {
    const char* name;
    // Kept as a function so that the request is sent in the loop, after the count of earlier
    // requests was taken.
    std::function<QCoro::Task<ResultData>()> call;
    const char* method;
    const char* path;
    // Undefined skips the body check. Null does not: it demands that the recorded body is null, as
    // for getUserInfo, which sends no members.
    QJsonValue json;  // POST bodies
    // Compared for POST entries too, so an empty list means that the URL must carry no parameters.
    Fields query;     // GET parameters
  };
  const QJsonObject project{{"name", "p"}, {"size", 3}, {"project_id", "id1"}};
  // Several expected members do not come from the call's arguments: the platform at login, the
  // device type name, the page size of 500, and the version 1 and the "_firmware" ending that
  // getUpdate adds to "pellar".
  const Case cases[] = {
      {"getToken",
       [] { return AirportApi::getToken("ut-1"); },
       "POST",
       "/aiot/api/system/user/login",
       QJsonObject{{"token", "ut-1"}, {"platform", "Orvel"}},
       {}},
      {"getUserInfo",
       [] { return AirportApi::getUserInfo(); },
       "POST",
       "/aiot/api/system/user/info",
       QJsonValue::Null,
       {}},
      {"getSlamInfo",
       [] { return AirportApi::getSlamInfo("SN1"); },
       "GET",
       "/aiot/api/device/slam/info",
       QJsonValue::Undefined,
       {{"serial_no", "SN1"}}},
      {"saveDevice",
       [] { return AirportApi::saveDevice("SN1"); },
       "POST",
       "/aiot/api/device/slam/save",
       QJsonObject{{"serial_no", "SN1"}, {"device_type_name", "VEYRUN"}},
       {}},
      {"getSlamProjectList",
       [] { return AirportApi::getSlamProjectList(3); },
       "GET",
       "/aiot/api/project/slam/list",
       QJsonValue::Undefined,
       {{"page", "3"}, {"per_page", "500"}}},
      {"getSlamProjectDetail",
       [] { return AirportApi::getSlamProjectDetail("p-9"); },
       "POST",
       "/aiot/api/project/slam/info",
       QJsonObject{{"project_id", "p-9"}},
       {}},
      {"uploadSlamProjectList",
       [project] { return AirportApi::uploadSlamProjectList({project.toVariantMap()}); },
       "POST",
       "/aiot/api/project/slam/syncSave",
       QJsonObject{{"project", QJsonArray{project}}},
       {}},
      {"deleteSlamProjectList",
       [] {
         // The ids arrive as one comma-separated string, "a,b,c", and not as a JSON array.
         return AirportApi::deleteSlamProjectList({"a", "b", "c"});
       },
       "POST",
       "/aiot/api/project/slam/syncDel",
       QJsonObject{{"project_ids", "a,b,c"}},
       {}},
      {"getUpdate",
       [] { return AirportApi::getUpdate("pellar"); },
       "POST",
       "/aiot/api/system/upgrade/update",
       QJsonObject{{"category", "pellar_firmware"}, {"version_int", 1}},
       {}},
      {"getCalibUpgrade",
       [] { return AirportApi::getCalibUpgrade("SN7"); },
       "GET",
       "/aiot/api/device/slam/calibUpgrade",
       QJsonValue::Undefined,
       {{"serial_no", "SN7"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fake keeps its record over the entire loop, so one request more than before shows that
    // the call sent exactly one, and the last one is its own.
    const std::size_t before = cloud.requests().size();
    EXPECT_TRUE(await(c.call()).isSuccess);
    const auto requests = cloud.requests();
    ASSERT_EQ(requests.size(), before + 1);
    const QJsonObject& sent = requests.back();
    EXPECT_EQ(sent.value("method").toString(), c.method);
    EXPECT_EQ(sent.value("path").toString(), c.path);
    EXPECT_EQ(FakeCloud::header(sent, "token"), "dc-token");
    if (!c.json.isUndefined()) {
      EXPECT_EQ(sent.value("json"), c.json);
    }
    EXPECT_EQ(sorted(FakeCloud::query(sent)), c.query);
  }
  // Toasts are collected over the whole table, so this one check covers all its calls.
  EXPECT_TRUE(toasts.isEmpty());
}

TEST_F(ApiEndpointsTest, userServiceEndpointsSendTheirFormFields) {
  struct Case {
    const char* name;
    std::function<QCoro::Task<ResultData>()> call;
    const char* path;
    Fields form;
  };
  // The three accounts differ in what identifies them: +86 is left out of the form, +49 is sent as
  // dial_code, and the mail account sends its address with neither phone nor dial code.
  const AccountId mainland{.phone = "13800000000", .dialCode = "+86", .email = std::nullopt};
  const AccountId german{.phone = "1701234567", .dialCode = "+49", .email = std::nullopt};
  const AccountId mail{.phone = std::nullopt, .dialCode = {}, .email = "a@b.cd"};
  // A missing dial code is not treated like +86: it is sent as an empty dial_code field.
  // checkValid takes no action from its caller and sends reset_pwd.
  const Case cases[] = {
      {"login by phone +86",
       [mainland] {
         // login takes a finished map, so the password is added to the account's own fields here;
         // the other account calls take the account itself.
         QVariantMap params = mainland.fields();
         params.insert("password", "pw");
         return ApiAuth::login(params);
       },
       "/v2/user/login4client",
       {{"password", "pw"}, {"phone", "13800000000"}}},
      {"login by phone +49",
       [german] {
         QVariantMap params = german.fields();
         params.insert("password", "pw");
         return ApiAuth::login(params);
       },
       "/v2/user/login4client",
       {{"dial_code", "+49"}, {"password", "pw"}, {"phone", "1701234567"}}},
      {"register",
       [german] { return ApiAuth::registerAccount(german, "pw", "1234"); },
       "/v2/user/register",
       {{"dial_code", "+49"}, {"password", "pw"}, {"phone", "1701234567"}, {"validate", "1234"}}},
      {"sms code +86",
       [] { return ApiAuth::getValidateCode("138", "register", "+86"); },
       "/v2/common/smsValid",
       {{"action", "register"}, {"phone", "138"}}},
      {"sms code +49",
       [] { return ApiAuth::getValidateCode("170", "reset_pwd", "+49"); },
       "/v2/common/smsValid",
       {{"action", "reset_pwd"}, {"dial_code", "+49"}, {"phone", "170"}}},
      {"sms code without dial code",
       [] { return ApiAuth::getValidateCode("170", "register", std::nullopt); },
       "/v2/common/smsValid",
       {{"action", "register"}, {"dial_code", ""}, {"phone", "170"}}},
      {"e-mail code",
       [] { return ApiAuth::getEmailValidateCode("a@b.cd", "register"); },
       "/v2/common/emailValid",
       {{"action", "register"}, {"email", "a@b.cd"}}},
      {"check code",
       [mail] { return ApiAuth::checkValid(mail, "9999"); },
       "/v2/common/checkValid",
       {{"action", "reset_pwd"}, {"email", "a@b.cd"}, {"validate", "9999"}}},
      {"reset password",
       [mainland] { return ApiAuth::resetPassword(mainland, "1111", "newpw"); },
       "/v2/user/resetPwd",
       {{"password", "newpw"}, {"phone", "13800000000"}, {"validate", "1111"}}},
      {"change password",
       [mail] { return ApiAuth::changePassword(mail, "old", "new"); },
       "/v2/user/editPwd",
       {{"email", "a@b.cd"}, {"new_password", "new"}, {"password", "old"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t before = cloud.requests().size();
    EXPECT_TRUE(await(c.call()).isSuccess);
    const auto requests = cloud.requests();
    ASSERT_EQ(requests.size(), before + 1);
    const QJsonObject& sent = requests.back();
    EXPECT_EQ(sent.value("method").toString(), "POST");
    EXPECT_EQ(sent.value("path").toString(), c.path);
    // The user service gets a token header that is present but empty, although the fixture has
    // stored a login token.
    EXPECT_EQ(FakeCloud::header(sent, "token"), "");
    EXPECT_EQ(FakeCloud::header(sent, "platform"), "VEYRUN");
    EXPECT_EQ(sorted(FakeCloud::form(sent)), c.form);
  }
}

TEST_F(ApiEndpointsTest, scannerInfoAndFirmwareLookupsStayQuietExceptForAnEndedLogin) {
  // The refusal sits in the body of a successful HTTP reply. One scripted reply serves both calls
  // below and stays in force until the next script.
  cloud.script({QJsonObject{{"json", QJsonObject{{"status", 4}, {"message", "unknown"}}}}});
  EXPECT_FALSE(await(AirportApi::getSlamInfo("SN1")).isSuccess);
  EXPECT_FALSE(await(AirportApi::getUpdate("pellar")).isSuccess);
  // This time the HTTP exchange itself fails, and the result carries that status as its code.
  cloud.script({QJsonObject{{"status", 500}}});
  EXPECT_EQ(await(AirportApi::getSlamInfo("SN1")).code, 500);
  EXPECT_EQ(await(AirportApi::getUpdate("pellar")).code, 500);
  EXPECT_TRUE(toasts.isEmpty());
  // The same refusal of an endpoint that may tell the user.
  cloud.script({QJsonObject{{"json", QJsonObject{{"status", 4}, {"message", "unknown"}}}}});
  EXPECT_FALSE(await(AirportApi::saveDevice("SN1")).isSuccess);
  EXPECT_EQ(toasts, QStringList{"unknown"});
  // Cleared so that the last comparison sees only the toast of the ended login.
  toasts.clear();
  // Status 999 comes without a message, so the toast's text is the client's own. It appears even
  // for a lookup that stays quiet on other refusals.
  cloud.script({QJsonObject{{"json", QJsonObject{{"status", 999}}}}});
  EXPECT_FALSE(await(AirportApi::getSlamInfo("SN1")).isSuccess);
  EXPECT_EQ(toasts, QStringList{"Invalid or expired token"});
}

TEST_F(ApiEndpointsTest, theLogUploadSendsOneZipFieldNamedByTheLocalTime) {
  const QString zip = folders.path("logs.zip");
  QFile file(zip);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("PK\x03\x04 zipped log bytes");
  // Closing flushes the buffered bytes, so the upload reads the complete file from disk.
  file.close();
  // The two start values differ, so the later comparison fails if the progress callback is not
  // called at all.
  qint64 lastSent = -1;
  qint64 lastTotal = 0;
  // The callback refers to local variables, which is sound because await finishes the upload
  // before this statement ends.
  const ResultData result = await(AirportApi::uploadFile(zip, [&](qint64 sent, qint64 total) {
    lastSent = sent;
    lastTotal = total;
  }));
  EXPECT_TRUE(result.isSuccess);
  EXPECT_EQ(lastSent, lastTotal);
  const auto requests = cloud.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].value("path").toString(), "/aiot/api/device/logfile/save");
  const QJsonArray parts = requests[0].value("multipart").toArray();
  ASSERT_EQ(parts.size(), 1);
  EXPECT_EQ(parts[0]["name"].toString(), "file");
  // The time of the upload is not known in advance, so only the shape of the name is checked, down
  // to three digits of milliseconds.
  const QRegularExpression name(
      QStringLiteral(R"(^appLog_\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}\.zip$)"));
  EXPECT_TRUE(name.match(parts[0]["filename"].toString()).hasMatch())
      << parts[0]["filename"].toString().toStdString();
  // The fake records a part's content in base64. Comparing the decoded bytes shows that the
  // control characters after "PK" arrive unchanged.
  EXPECT_EQ(QByteArray::fromBase64(parts[0]["data"].toString().toLatin1()),
            QByteArray("PK\x03\x04 zipped log bytes"));
}

TEST_F(ApiEndpointsTest, aDeviceCloudRequestWithoutStoredTokenCarriesNoTokenHeader) {
  // Takes back the token that SetUp stored.
  await(Global::instance().setToken(std::nullopt));
  (void)await(AirportApi::getUserInfo());
  const auto requests = cloud.requests();
  ASSERT_EQ(requests.size(), 1u);
  // The header must be missing altogether, unlike the empty one that the user service requests
  // carry.
  EXPECT_FALSE(FakeCloud::header(requests[0], "token").has_value());
}

}  // namespace
}  // namespace veyrun::api
