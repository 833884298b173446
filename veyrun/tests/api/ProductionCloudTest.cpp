// The cloud client as the app builds it: the production instance reading the installed global
// state and reporting through the app's toast service, with the route callback main sets.
#include <map>
#include <memory>
#include <vector>

#include <QJsonObject>

#include <gtest/gtest.h>

#include "api/AirportCloudClient.h"
#include "api/ApiAirport.h"
#include "api/FakeCloud.h"
#include "api/HttpManager.h"
#include "app/Global.h"
#include "slam/firmware/FirmwareCloud.h"
#include "support/LogLines.h"
#include "support/ManualTimerSource.h"
#include "support/TestGlobal.h"
#include "support/TestTimeout.h"
#include "utils/AppInstance.h"
#include "widgets/overlay/ToastService.h"

namespace veyrun::api {
namespace {

using test::await;

// Sets up global state, a fake cloud and a toast service for each test. Members are destroyed in
// reverse order, so logins ends its subscription before announced, which the callback writes to,
// and toastsInstalled lets go before toasts.
class ProductionCloudTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(cloud.isListening());
    // Clearing the installed client first keeps one left by an earlier test from serving the
    // getInstance() calls below.
    HttpManager::install(nullptr);
    GlobalDeps deps = test::globalDeps(folders, secrets);
    // The fake's host and the "dev" preference must be set before deps is moved into the Global.
    // loadEnv() and setUrls() then run on them before the object is installed.
    deps.settings.hosts.testHost = cloud.host();
    deps.prefs->setText("localEnv", "dev");
    auto made = std::make_unique<Global>(std::move(deps));
    made->loadEnv();
    made->setUrls();
    Global::install(std::move(made));
    Global& global = Global::instance();
    // The user's token and the device token differ on purpose, so a test can tell which of them
    // went out in a header.
    global.setUser(User{.id = "7",
                        .phone = "13800000000",
                        .token = "user-token-5",
                        .nickname = "Li",
                        .permission = std::nullopt,
                        .dialCode = "+86",
                        .email = std::nullopt});
    await(global.saveUser());
    await(global.setToken(QStringLiteral("device-token-5")));
    logins = global.loginStatus().listen([this](const LoginStatus& s) { announced.push_back(s); });
    // The callback captures the fixture, so TearDown has to replace it before pushed is destroyed.
    HttpManager::getInstance().setRoutePusher([this](const QString& route) { pushed << route; });
  }
  void TearDown() override {
    HttpManager::getInstance().setRoutePusher({});
    Global::install(nullptr);
  }

  test::TempFolders folders;
  std::map<QString, QString> secrets;
  test::FakeCloud cloud;
  test::ManualTimerSource timers;
  ToastService toasts{timers};
  AppInstance<ToastService>::Scope toastsInstalled{toasts};
  QStringList pushed;
  std::vector<LoginStatus> announced;
  Subscription logins;
};

TEST_F(ProductionCloudTest, anEndedLoginShowsItsToastOpensTheSignInAndSignsOut) {
  // The reply carries status 999 with the message "expired", yet the toast expected below is the
  // client's own text and not the cloud's message.
  cloud.script({QJsonObject{{"json", QJsonObject{{"status", 999}, {"message", "expired"}}}}});
  const ResultData result = await(AirportApi::getSlamInfo("SN1"));
  EXPECT_FALSE(result.isSuccess);
  const auto requests = cloud.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(test::FakeCloud::header(requests[0], "token"), "device-token-5");

  EXPECT_EQ(toasts.toastText(), "Invalid or expired token");
  EXPECT_TRUE(toasts.toastVisible());
  EXPECT_EQ(pushed, QStringList{"/login"});
  // Signing out finishes after the request's result is back, so the test waits for the logout
  // announcement before it looks at the user, token and stored secrets.
  ASSERT_TRUE(test::waitUntil(
      [&] { return !announced.empty() && announced.back() == LoginStatus::logout; }));
  EXPECT_FALSE(Global::instance().user().has_value());
  EXPECT_FALSE(Global::instance().token().has_value());
  // This map is the secret store given to the Global, so a count of zero shows that the persisted
  // copies went too, not just those in memory.
  EXPECT_EQ(secrets.count("airPortToken"), 0u);
  EXPECT_EQ(secrets.count("userData"), 0u);
  // The wait for the sign-out line comes before the negative checks. Without it they could pass on
  // a log that has not been written yet.
  ASSERT_TRUE(test::waitUntil([&] {
    return !test::logLines(folders.get().appSupport).filter("13800000000 退出登录").isEmpty();
  }));
  const QString log = test::logLines(folders.get().appSupport).join('\n');
  EXPECT_FALSE(log.contains("device-token-5"));
  EXPECT_FALSE(log.contains("user-token-5"));
}

// Status 4 shows the cloud's own message and leaves the user signed in with no route pushed,
// unlike the 999 case above.
TEST_F(ProductionCloudTest, aRefusalIsShownByTheAppsToastService) {
  cloud.script({QJsonObject{{"json", QJsonObject{{"status", 4}, {"message", "not yours"}}}}});
  EXPECT_FALSE(await(AirportApi::saveDevice("SN1")).isSuccess);
  EXPECT_EQ(toasts.toastText(), "not yours");
  EXPECT_TRUE(pushed.isEmpty());
  EXPECT_TRUE(Global::instance().user().has_value());
}

// The firmware release lookups run in the background: their refusals reach the repository,
// never the user, while the uploads' adapter keeps showing them.
TEST_F(ProductionCloudTest, theQuietAdapterNeverToastsARefusalTheShownOneDoes) {
  // The address is read from the Global at each call, not copied when the adapters are built.
  const auto airportUrl = [] { return Global::instance().airportUrl(); };
  AirportCloudClient quiet(HttpManager::getInstance(), airportUrl,
                           AirportCloudClient::FailureToasts::silent);
  AirportCloudClient shown(HttpManager::getInstance(), airportUrl);
  const QJsonObject refusal{{"json", QJsonObject{{"status", 4}, {"message", "no release"}}}};
  // One identical refusal per request, so the two adapters differ only in how they treat it.
  cloud.script({refusal, refusal});

  const CloudReply quietReply = await(getUpdate(quiet, {{"category", "pellar_firmware"}}));
  EXPECT_FALSE(quietReply.isSuccess);
  EXPECT_EQ(quietReply.message, "no release");
  // This check must stand before the second request, whose toast makes the service visible.
  EXPECT_FALSE(toasts.toastVisible());

  const CloudReply shownReply = await(shown.get("/api/device/slam/calibUpgrade", {}));
  EXPECT_FALSE(shownReply.isSuccess);
  EXPECT_EQ(toasts.toastText(), "no release");
  EXPECT_TRUE(toasts.toastVisible());
  const auto requests = cloud.requests();
  // Two requests at the fake show that the quiet adapter really asked the cloud; its silence is
  // not that of a call never sent.
  ASSERT_EQ(requests.size(), 2u);
}

}  // namespace
}  // namespace veyrun::api
