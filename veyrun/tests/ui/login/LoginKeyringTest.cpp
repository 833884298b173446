// A sign-in against the fake cloud with the secrets in the real secret service (QtKeychain on
// gnome-keyring inside a private D-Bus session).
#include <algorithm>
#include <memory>
#include <vector>

#include <QFile>
#include <QJsonObject>
#include <QQmlContext>
#include <QQmlEngine>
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
#include "ui/login/AccountPages.h"
#include "ui/login/LoginController.h"
#include "ui/login/LoginPageLayout.h"
#include "utils/AppInstance.h"
#include "widgets/dialog/OvDialog.h"
#include "widgets/dialog/QtTimerSource.h"
#include "widgets/intl_input_phone_number/src/widgets/InputWidgetState.h"
#include "widgets/overlay/ToastService.h"

namespace veyrun {
namespace {

using Fields = std::vector<std::pair<QString, QString>>;

// The global state on a preference file of the test's own and a secret-service collection no
// other test uses, with the fake cloud as the service host.
class LoginKeyringTest : public ::testing::Test {
 protected:
  // Builds the state in a fixed order: the deps are filled while this function still owns them,
  // then moved into Global, which gets its environment and URLs before it is installed. A failed
  // ASSERT here skips the test body, but TearDown still runs.
  void SetUp() override {
    ASSERT_TRUE(cloud.isListening());
    F::resetForTest();
    F::setAppFlavor(Flavor::VEYRUN);
    GlobalDeps deps;
    deps.prefs = std::make_unique<Preferences>(folders.path("prefs.ini"));
    deps.secureStore = std::make_unique<KeychainSecureStore>(service);
    deps.settings.projDbSource = folders.path("missing-proj.db");
    deps.settings.hosts.testHost = cloud.host();
    // Has to come before the move below, after which deps no longer holds the preferences.
    deps.prefs->setText("localEnv", "dev");
    auto made = std::make_unique<Global>(std::move(deps));
    made->loadEnv();
    made->setUrls();
    Global::install(std::move(made));
    Routes::registerPage("/", {QUrl("qrc:/root.qml"), {}});
  }
  // Entries in the secret service outlive the test process, so both keys are removed by hand. The
  // results are dropped because a test that stopped early may not have written them. The cloud
  // client is uninstalled before the global state that its callbacks read.
  void TearDown() override {
    KeychainSecureStore store(service);
    (void)test::await(store.remove("airPortToken"));
    (void)test::await(store.remove("userData"));
    api::HttpManager::install(nullptr);
    Global::install(nullptr);
    Routes::clearRegistrations();
    F::resetForTest();
  }

  // The preference file and the app log hold none of the texts.
  void expectNowhereInClear(const std::vector<const char*>& secrets) const {
    // A failed ASSERT returns from this helper alone; the calling test is marked as failed but
    // runs on.
    QFile prefs(folders.path("prefs.ini"));
    ASSERT_TRUE(prefs.open(QIODevice::ReadOnly));
    const QByteArray stored = prefs.readAll();
    // Joining with a line break keeps a text from matching across the end of one log line and the
    // start of the next.
    const QString log = test::logLines(folders.get().appSupport).join('\n');
    for (const char* secret : secrets) {
      EXPECT_FALSE(stored.contains(secret)) << secret;
      EXPECT_FALSE(log.contains(secret)) << secret;
    }
  }

  test::TempFolders folders;
  test::FakeCloud cloud;
  // GoogleTest builds a new fixture object for each test, so the UUID gives each test its own
  // service name. SetUp, the test body and TearDown share it through this member.
  const QString service = QStringLiteral("veyrun-test-") + QUuid::createUuid().toString();
};

TEST_F(LoginKeyringTest, bothTokensGoToTheSecretServiceAndNowhereElse) {
  // The callbacks look up Global::instance() on each call instead of capturing values, so a token
  // or locale that changes during the sign-in is seen by the next call.
  api::HttpManager http{api::CloudDeps{
      .airportUrl = [] { return Global::instance().airportUrl(); },
      .token = [] { return Global::instance().token(); },
      .locale = [] { return Global::instance().locale(); },
      .toast = {},
      .logOut = {},
      .slam = {},
      .timeouts = {},
  }};
  // The manager lives on this test's stack, and install() gets a plain pointer to it.
  api::HttpManager::install(&http);
  Routes::registerPage("/login", {QUrl("qrc:/login.qml"), {}});
  Navigator navigator;
  // Two routes are on the stack before the sign-in, which is what gives the later wait for a size
  // of 1 its meaning.
  navigator.pushNamed("/");
  navigator.pushNamed("/login");
  test::ManualTimerSource timers;
  OvDialog dialogs(timers);
  LoginPageLayout layout;
  layout.setIsByPhone(false);
  // The navigator, dialogs and layout are declared before the view, so they are destroyed after
  // it.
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
  // Going from two routes to one means the sign-in screen has been left. Without this wait the
  // secret service could be read before the sign-in has finished.
  ASSERT_TRUE(test::waitUntil([&] { return navigator.routes().size() == 1; }, test::longWait));

  // A second store object on the same service name reads what really reached the secret service,
  // independently of the store that was moved into Global.
  KeychainSecureStore store(service);
  const auto token = test::await(store.read("airPortToken"));
  // The result has two levels, and both must hold before the double dereference below.
  ASSERT_TRUE(token && *token);
  // No answer is scripted in this test, so both tokens are the fake cloud's defaults. The cloud
  // token is an entry of its own, while the user token sits inside the stored user data.
  EXPECT_EQ(**token, "cloud-token-0001");
  const auto user = test::await(store.read("userData"));
  ASSERT_TRUE(user && *user);
  EXPECT_TRUE((*user)->contains("user-token-0001"));
  expectNowhereInClear({"cloud-token-0001", "user-token-0001", "keyring-pass-1"});
}

// The sign-in screen as the app composes it: the account pages' own view and route table, the
// app's cloud client (reading the global state and toasting through the shell), a number typed
// into the phone input.
TEST_F(LoginKeyringTest, aPhoneSignInAsTheAppComposesItKeepsTheTokenInTheSecretServiceOnly) {
  test::ManualTimerSource timers;
  OvDialog dialogs(timers);
  // The scopes are declared after the objects they install, so they end first and no destroyed
  // object stays installed.
  const AppInstance<OvDialog>::Scope dialogsInstalled(dialogs);
  ToastService toasts(timers);
  const AppInstance<ToastService>::Scope toastsInstalled(toasts);
  api::HttpManager::install(nullptr);
  std::vector<LoginStatus> announced;
  // The callback writes to the list by reference; the list is declared first and therefore
  // outlives the subscription.
  const Subscription logins = Global::instance().loginStatus().listen(
      [&announced](const LoginStatus& status) { announced.push_back(status); });
  // One answer for each step of the sign-in. The first returns the user with user-token-49, which
  // the second request has to carry; the second returns dc-token-49, the one expected under
  // airPortToken.
  cloud.script(
      {QJsonObject{{"path", "/v2/user/login4client"},
                   {"json", QJsonObject{{"status", 0},
                                        {"message", "ok"},
                                        {"data", QJsonObject{{"id", 49},
                                                             {"phone", "15123456789"},
                                                             {"token", "user-token-49"},
                                                             {"nickname", "Jonas"},
                                                             {"permission", "user"},
                                                             {"dial_code", "+49"},
                                                             {"email", QJsonValue()}}}}}},
       QJsonObject{{"path", "/aiot/api/system/user/login"},
                   {"json", QJsonObject{{"status", 0},
                                        {"message", "ok"},
                                        {"data", QJsonObject{{"token", "dc-token-49"}}}}}}});

  // The run's timers that the composed pages run on.
  QtTimerSource pageTimers;
  QQmlEngine engine;
  Navigator navigator;
  AccountPages& pages = AccountPages::compose(navigator, *engine.rootContext(), pageTimers);
  ASSERT_TRUE(navigator.pushNamed("/"));
  ASSERT_TRUE(navigator.pushNamed("/login"));
  // The layout belongs to the composed pages, so the mode is set through them, before the view is
  // created.
  pages.layout().setIsByPhone(true);
  // Passed to loginView and also the context of the connection below, which therefore ends when
  // this object is destroyed.
  QObject page;
  auto* view = qobject_cast<LoginController*>(pages.loginView(&page, {}));
  ASSERT_NE(view, nullptr);
  auto* input = qobject_cast<InputWidgetState*>(view->phoneInput());
  ASSERT_NE(input, nullptr);
  input->selectCountry("DE");
  bool checked = false;
  // Connected before the text is entered, so the signal cannot be missed.
  QObject::connect(input, &InputWidgetState::numberValidated, &page,
                   [&checked] { checked = true; });
  input->edit("15123456789", 11);
  // Waits for the validation signal as well as a usable number, so that the tap does not run ahead
  // of the check of the typed digits.
  ASSERT_TRUE(test::waitUntil([&] { return checked && view->enteredNumber().has_value(); },
                              test::longWait));
  view->setPassword("phone-pass-49");
  view->clickPrivacy(true);
  view->tapLogin();
  // Waits for both effects, so the test does not depend on whether the route or the status changes
  // first.
  ASSERT_TRUE(test::waitUntil([&] { return navigator.routes().size() == 1 && !announced.empty(); },
                              test::longWait));
  EXPECT_EQ(navigator.routes().front().name, "/");
  // Comparing the whole list also fails on a second announcement or a different status.
  EXPECT_EQ(announced, std::vector<LoginStatus>{LoginStatus::login});

  const auto requests = cloud.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].value("path").toString(), "/v2/user/login4client");
  Fields form = test::FakeCloud::form(requests[0]);
  // Sorted by field name, so the comparison does not depend on the order in which the form was
  // written.
  std::sort(form.begin(), form.end());
  EXPECT_EQ(
      form,
      (Fields{{"dial_code", "+49"}, {"password", "phone-pass-49"}, {"phone", "15123456789"}}));
  EXPECT_EQ(requests[1].value("path").toString(), "/aiot/api/system/user/login");
  // The user token from the first answer is handed on here as JSON, whereas the first request was
  // a form. Object equality ignores the order of the keys.
  EXPECT_EQ(requests[1].value("json").toObject(),
            (QJsonObject{{"token", "user-token-49"}, {"platform", "Orvel"}}));
  EXPECT_TRUE(toasts.toastText().isEmpty()) << toasts.toastText().toStdString();

  KeychainSecureStore store(service);
  const auto token = test::await(store.read("airPortToken"));
  ASSERT_TRUE(token && *token);
  EXPECT_EQ(**token, "dc-token-49");
  const auto user = test::await(store.read("userData"));
  ASSERT_TRUE(user && *user);
  EXPECT_TRUE((*user)->contains("15123456789"));
  EXPECT_TRUE((*user)->contains("user-token-49"));
  // The checks for absent texts mean little on a log that has not been written yet, so the test
  // first waits for the line about the signed-in user.
  ASSERT_TRUE(test::waitUntil(
      [&] { return !test::logLines(folders.get().appSupport).filter("已登录用户").isEmpty(); }));
  expectNowhereInClear({"dc-token-49", "user-token-49", "phone-pass-49"});
}

}  // namespace
}  // namespace veyrun
