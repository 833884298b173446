// The real app started with a user signed in from an earlier run: the user record and token are
// in the real secret service (QtKeychain on gnome-keyring inside a private D-Bus session), stored
// by the app's own code under the app's own service name. The device list refreshes that user
// from the cloud with the stored token.
#include <memory>

#include <QJsonObject>

#include <gtest/gtest.h>

#include "app/DeviceListProcess.h"
#include "app/Global.h"
#include "app/KeychainSecureStore.h"
#include "support/TestTimeout.h"

namespace veyrun {
namespace {

using test::waitUntil;

constexpr const char* storedToken = "dc-token-earlier-run";
const QString userRefresh = QStringLiteral("/aiot/api/system/user/info");

class SignedInDeviceListStartupProcessTest : public test::DeviceListProcess {
 protected:
  void TearDown() override {
    test::DeviceListProcess::TearDown();
    KeychainSecureStore store;
    (void)test::await(store.remove("airPortToken"));
    (void)test::await(store.remove("userData"));
  }
  // What a sign-in of an earlier run left: the app's state stores the user and the token.
  void signInEarlierRun() {
    GlobalDeps deps;
    deps.prefs = std::make_unique<Preferences>(root.filePath("earlier-run.ini"));
    deps.secureStore = std::make_unique<KeychainSecureStore>();
    Global earlier(std::move(deps));
    test::await(earlier.setToken(QString::fromLatin1(storedToken)));
    earlier.setUser(User{.id = "77",
                         .phone = "15123456789",
                         .token = QString("user-token-77"),
                         .nickname = QString("Jonas"),
                         .permission = std::nullopt,
                         .dialCode = QString("+49"),
                         .email = std::nullopt});
    test::await(earlier.saveUser());
    KeychainSecureStore store;
    for (const char* key : {"airPortToken", "userData"}) {
      const auto value = test::await(store.read(key));
      ASSERT_TRUE(value && value->has_value()) << key;
    }
  }
};

TEST_F(SignedInDeviceListStartupProcessTest, theDeviceListRefreshesTheStoredUserWithItsToken) {
  ASSERT_NO_FATAL_FAILURE(signInEarlierRun());
  ASSERT_NO_FATAL_FAILURE(scriptUnknownInstallation());
  ASSERT_NO_FATAL_FAILURE(start(true));
  ASSERT_TRUE(
      waitUntil([&] { return !appLog().filter("device list started").isEmpty(); }, test::longWait))
      << console().toStdString();
  ASSERT_TRUE(waitUntil([&] { return !requestsTo(userRefresh).empty(); }, test::longWait))
      << console().toStdString() << appLog().join('\n').toStdString();
  // The registration is tried once, at the first tick, and only when the app already counts
  // itself online then; a start slowed by a loaded machine may not be yet, so this test (about
  // the refresh) waits for the tick and requires no registration, only never a second one.
  ASSERT_TRUE(waitUntil([&] { return console().contains("timer check wifi"); }, test::longWait))
      << console().toStdString();
  // Nothing more comes for a while: the refresh ran once, the registration at most once.
  EXPECT_FALSE(waitUntil(
      [&] {
        return requestsTo(userRefresh).size() > 1 ||
               requestsTo("/aiot/api/device/slam/info").size() > 1 ||
               requestsTo("/aiot/api/device/slam/save").size() > 1;
      },
      std::chrono::milliseconds(3000)));
  const auto refreshes = requestsTo(userRefresh);
  ASSERT_EQ(refreshes.size(), 1u);
  const QJsonObject& refresh = refreshes[0];
  const std::string shown = QJsonDocument(refresh).toJson().toStdString();
  EXPECT_EQ(refresh.value("method").toString(), "POST") << shown;
  EXPECT_EQ(refresh.value("query").toString(), "") << shown;
  EXPECT_EQ(refresh.value("json"), QJsonValue(QJsonObject())) << shown;
  EXPECT_EQ(headerValues(refresh, "token"), QStringList{storedToken}) << shown;
  EXPECT_LE(requestsTo("/aiot/api/device/slam/info").size(), 1u);
  EXPECT_LE(requestsTo("/aiot/api/device/slam/save").size(), 1u);
  // The fake's profile is merged into the stored user.
  EXPECT_FALSE(appLog().filter("Fake User").isEmpty()) << appLog().join('\n').toStdString();
  EXPECT_EQ(app.state(), QProcess::Running);
}

}  // namespace
}  // namespace veyrun
