// The user page and the safety centre as the app composes them, with the signed-in user and
// token in the real secret service (QtKeychain on gnome-keyring inside a private D-Bus session).
#include <QQmlContext>
#include <QQmlEngine>
#include <QUuid>

#include <gtest/gtest.h>

#include "api/FakeCloud.h"
#include "api/HttpManager.h"
#include "app/AppController.h"
#include "app/Global.h"
#include "app/KeychainSecureStore.h"
#include "flavors/Flavor.h"
#include "route/Navigator.h"
#include "route/Routes.h"
#include "support/ManualTimerSource.h"
#include "support/TempFolders.h"
#include "support/TestTimeout.h"
#include "ui/login/AccountPages.h"
#include "ui/my/MyPages.h"
#include "ui/my/safeCenter/SafeCenterController.h"
#include "ui/my/user_page/UserPageState.h"
#include "utils/AppInstance.h"
#include "widgets/dialog/OvDialog.h"
#include "widgets/dialog/QtTimerSource.h"
#include "widgets/overlay/ToastService.h"

namespace veyrun {
namespace {

// The members are built afresh for each test, so every test has its own folder, cloud and keyring
// service name.
class UserPageKeyringTest : public ::testing::Test {
 protected:
  // Everything the app reads at start must be in deps before it is moved into Global, because deps
  // gives up its preferences and store there. The environment is loaded and the addresses are set
  // before the instance is installed, so no user of Global::instance() meets a half-prepared one.
  void SetUp() override {
    ASSERT_TRUE(cloud.isListening());
    F::resetForTest();
    F::setAppFlavor(Flavor::VEYRUN);
    GlobalDeps deps;
    deps.prefs = std::make_unique<Preferences>(folders.path("prefs.ini"));
    deps.secureStore = std::make_unique<KeychainSecureStore>(service);
    deps.settings.projDbSource = folders.path("missing-proj.db");
    deps.settings.hosts.testHost = cloud.host();
    deps.prefs->setText("localEnv", "dev");
    deps.prefs->setText("UserPage.feedbackPageUrl", cloud.origin() + "/feedback-page");
    auto made = std::make_unique<Global>(std::move(deps));
    made->loadEnv();
    made->setUrls();
    Global::install(std::move(made));
    Routes::registerPage("/", {QUrl("qrc:/root.qml"), {}});
  }
  // Runs even after a failed assertion, so a sign-in left halfway does not stay in the keyring.
  // The results are dropped because a completed sign-out has already removed both entries.
  void TearDown() override {
    KeychainSecureStore store(service);
    (void)test::await(store.remove("airPortToken"));
    (void)test::await(store.remove("userData"));
    Global::install(nullptr);
    Routes::clearRegistrations();
    F::resetForTest();
  }
  // Opens a store of its own on the same service name, so the answer comes from the secret service
  // and not from a value that Global still holds. A failed read and an absent entry both give
  // false.
  [[nodiscard]] bool stored(const char* key) const {
    KeychainSecureStore store(service);
    const auto value = test::await(store.read(key));
    return value && value->has_value();
  }

  test::TempFolders folders;
  test::FakeCloud cloud;
  // A random name per fixture keeps runs on the same keyring from seeing or removing each other's
  // entries.
  const QString service = QStringLiteral("veyrun-test-") + QUuid::createUuid().toString();
};

// Both routes are in the shell's table; signing out on the composed user page removes the user
// and token from the secret service and opens the sign-in screen with the account; the
// preferences name the outside feedback page, and no deletion endpoint means no deletion row.
TEST_F(UserPageKeyringTest, theComposedUserPageSignsOutOfTheSecretService) {
  // Dialogs and toasts run on a clock that this test never advances, while the composed pages get
  // real Qt timers. The timer sources come first because locals are destroyed in reverse order and
  // their users must go before them.
  test::ManualTimerSource timers;
  OvDialog dialogs(timers);
  const AppInstance<OvDialog>::Scope dialogsInstalled(dialogs);
  ToastService toasts(timers);
  const AppInstance<ToastService>::Scope toastsInstalled(toasts);
  AppController app(Global::instance());
  // The run's timers that the composed pages run on.
  QtTimerSource pageTimers;
  QQmlEngine engine;
  Navigator navigator;
  AccountPages& account = AccountPages::compose(navigator, *engine.rootContext(), pageTimers);
  int watched = 0;
  MyPages& pages = MyPages::compose(navigator, *engine.rootContext(), pageTimers, app, account,
                                    [&watched](QObject&) { ++watched; });
  EXPECT_EQ(MyPages::provided(engine), &pages);
  // SetUp itself registers only "/", so the other two names must be in the table by the time they
  // are pushed. The pop then leaves "/my" on top.
  ASSERT_TRUE(navigator.pushNamed("/"));
  ASSERT_TRUE(navigator.pushNamed("/my"));
  ASSERT_TRUE(navigator.pushNamed("/safeCenter"));
  navigator.pop();

  Global& global = Global::instance();
  // Both writes are awaited, and the user is set before it is saved, so the two checks below read
  // finished entries.
  test::await(global.setToken(QStringLiteral("dc-token-77")));
  global.setUser(User{.id = "77",
                      .phone = "15123456789",
                      .token = QString("user-token-77"),
                      .nickname = QString("Jonas"),
                      .permission = std::nullopt,
                      .dialCode = QString("+49"),
                      .email = std::nullopt});
  test::await(global.saveUser());
  ASSERT_TRUE(stored("airPortToken"));
  ASSERT_TRUE(stored("userData"));

  // Stands in for the QML page that asks for its views. It is declared after the composed pages
  // and so is destroyed before them.
  QObject page;
  auto* safeCenter = qobject_cast<SafeCenterController*>(pages.safeCenterView(&page));
  ASSERT_NE(safeCenter, nullptr);
  EXPECT_FALSE(safeCenter->showDelete());
  auto* user = qobject_cast<UserPageState*>(pages.userView(&page));
  ASSERT_NE(user, nullptr);
  // The callback has run once for the two views together, so only one of them is handed to it.
  EXPECT_EQ(watched, 1);
  EXPECT_TRUE(user->safeCenterEnabled());
  const auto& languages = supportedLocale();
  // The choice is made by position in the list, so the position of "zh-CN" is looked up first. The
  // app then reports the same locale with an underscore, "zh_CN".
  for (size_t i = 0; i < languages.size(); ++i) {
    if (languages[i].locale.languageTag() == "zh-CN") user->chooseLanguage(static_cast<int>(i));
  }
  EXPECT_EQ(app.localeName(), "zh_CN");
  user->openFeedback();
  EXPECT_EQ(navigator.routes().back().name, "/showWebView");
  EXPECT_EQ(navigator.routes().back().argument.toMap().value("url").toString(),
            cloud.origin() + "/feedback-page");
  // Closes the feedback page so that signing out starts from "/my".
  navigator.pop();

  user->logout();
  ASSERT_TRUE(
      test::waitUntil([&] { return navigator.routes().back().name == "/login"; }, test::longWait));
  // The account is taken from the user set above: "+49" and "15123456789" come back as separate
  // entries, ready for the sign-in form.
  EXPECT_EQ(
      navigator.routes().back().argument.toMap(),
      (QVariantMap{
          {"dialCode", "+49"}, {"accountType", "AccountType.phone"}, {"account", "15123456789"}}));
  // Read without a further wait: both entries have to be gone by the time the sign-in screen is on
  // top.
  EXPECT_FALSE(stored("airPortToken"));
  EXPECT_FALSE(stored("userData"));
  // Waited for, since the page's own state may follow the route change a little later.
  ASSERT_TRUE(test::waitUntil([&] { return !user->safeCenterEnabled(); }, test::longWait));
}

}  // namespace
}  // namespace veyrun
