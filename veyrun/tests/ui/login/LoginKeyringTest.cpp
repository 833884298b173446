// A sign-in against the fake cloud with the secrets in the real secret service (QtKeychain on
// gnome-keyring inside a private D-Bus session).
#include <memory>

#include <QFile>
#include <QJsonObject>
#include <QUuid>

#include <gtest/gtest.h>

#include "api/FakeCloud.h"
#include "api/HttpManager.h"
#include "app/Global.h"
#include "app/KeychainSecureStore.h"
#include "flavors/Flavor.h"
#include "route/Navigator.h"
#include "route/Routes.h"
#include "support/LogLines.h"
#include "support/ManualTimerSource.h"
#include "support/TempFolders.h"
#include "support/TestTimeout.h"
#include "ui/login/LoginController.h"
#include "ui/login/LoginPageLayout.h"
#include "widgets/dialog/OvDialog.h"

namespace veyrun {
namespace {

TEST(LoginKeyringTest, bothTokensGoToTheSecretServiceAndNowhereElse) {
  F::resetForTest();
  F::setAppFlavor(Flavor::VEYRUN);
  test::TempFolders folders;
  test::FakeCloud cloud;
  ASSERT_TRUE(cloud.isListening());
  const QString service = QStringLiteral("veyrun-test-") + QUuid::createUuid().toString();
  GlobalDeps deps;
  deps.prefs = std::make_unique<Preferences>(folders.path("prefs.ini"));
  deps.secureStore = std::make_unique<KeychainSecureStore>(service);
  deps.settings.projDbSource = folders.path("missing-proj.db");
  deps.settings.hosts.testHost = cloud.host();
  deps.prefs->setText("localEnv", "dev");
  auto made = std::make_unique<Global>(std::move(deps));
  made->loadEnv();
  made->setUrls();
  Global::install(std::move(made));
  api::HttpManager http{api::CloudDeps{
      .airportUrl = [] { return Global::instance().airportUrl(); },
      .token = [] { return Global::instance().token(); },
      .locale = [] { return Global::instance().locale(); },
      .toast = {},
      .logOut = {},
      .slam = {},
      .timeouts = {},
  }};
  api::HttpManager::install(&http);
  Routes::registerPage("/", {QUrl("qrc:/root.qml"), {}});
  Routes::registerPage("/login", {QUrl("qrc:/login.qml"), {}});
  Navigator navigator;
  navigator.pushNamed("/");
  navigator.pushNamed("/login");
  test::ManualTimerSource timers;
  OvDialog dialogs(timers);
  LoginPageLayout layout;
  layout.setIsByPhone(false);
  LoginController view(LoginDeps{.navigator = navigator,
                                 .dialogs = dialogs,
                                 .global = Global::instance(),
                                 .layout = layout,
                                 .phoneUtil = PhoneNumberUtil::withLibPhoneNumber()},
                       {});
  view.setEmail("keyring@example.cn");
  view.setPassword("keyring-pass-1");
  view.clickPrivacy(true);
  view.tapLogin();
  ASSERT_TRUE(test::waitUntil([&] { return navigator.routes().size() == 1; }, test::longWait));

  KeychainSecureStore store(service);
  const auto token = test::await(store.read("airPortToken"));
  ASSERT_TRUE(token && *token);
  EXPECT_EQ(**token, "cloud-token-0001");
  const auto user = test::await(store.read("userData"));
  ASSERT_TRUE(user && *user);
  EXPECT_TRUE((*user)->contains("user-token-0001"));

  QFile prefs(folders.path("prefs.ini"));
  ASSERT_TRUE(prefs.open(QIODevice::ReadOnly));
  const QByteArray stored = prefs.readAll();
  for (const char* secret : {"cloud-token-0001", "user-token-0001", "keyring-pass-1"}) {
    EXPECT_FALSE(stored.contains(secret)) << secret;
    EXPECT_FALSE(test::logLines(folders.get().appSupport).join('\n').contains(secret)) << secret;
  }

  (void)test::await(store.remove("airPortToken"));
  (void)test::await(store.remove("userData"));
  api::HttpManager::install(nullptr);
  Global::install(nullptr);
  Routes::clearRegistrations();
  F::resetForTest();
}

}  // namespace
}  // namespace veyrun
