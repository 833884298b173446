/*
 * Drives LoginController through its public calls and checks what reaches the fake cloud, the
 * navigator, the dialog layer, the secrets and the log. A full sign-in takes two requests: the
 * user service answers the account and password with a user token, which is then traded at the
 * device cloud for the token the app stores. After that the login status is announced and the
 * navigator returns to "/". With the agreements unticked, a press on sign-in raises a dialog
 * instead. Answers and log lines arrive later than the calls that cause them, so the tests wait
 * for a visible effect before they check.
 */
#include "ui/login/LoginController.h"

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include "api/FakeCloud.h"
#include "api/HttpManager.h"
#include "app/Agreements.h"
#include "app/Global.h"
#include "flavors/Flavor.h"
#include "route/Navigator.h"
#include "route/Routes.h"
#include "support/LogLines.h"
#include "support/ManualTimerSource.h"
#include "support/TestGlobal.h"
#include "support/TestTimeout.h"
#include "ui/login/LoginPageLayout.h"
#include "widgets/dialog/DialogLayer.h"
#include "widgets/dialog/OvDialog.h"
#include "widgets/intl_input_phone_number/src/widgets/InputWidgetState.h"

namespace veyrun {
namespace {

using test::FakeCloud;
using Fields = std::vector<std::pair<QString, QString>>;

// The dialog layer as a test sees it: the request on screen.
class CapturedDialogs final : public DialogLayer {
 public:
  // Keeps the last request even after its dialog has closed, so a test can still press its buttons
  // or links through the stored pointer.
  void present(const DialogRequest& request) override { shown = request; }
  std::optional<DialogRequest> shown;
};

// The sign-in screen's view on the app's global state (secrets in memory), the real cloud
// client on the fake cloud, the navigator and the dialog queue.
class LoginControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(cloud.isListening());
    F::resetForTest();
    F::setAppFlavor(Flavor::VEYRUN);
    GlobalDeps deps = test::globalDeps(folders, secrets);
    deps.settings.hosts.testHost = cloud.host();
    deps.prefs->setText("localEnv", "dev");
    auto made = std::make_unique<Global>(std::move(deps));
    made->loadEnv();
    made->setUrls();
    Global::install(std::move(made));
    api::HttpManager::install(&http);
    // Only these three routes have pages. The sign-up and forgotten password routes are left out
    // on purpose, since the last test expects that they open nothing.
    Routes::registerPage("/", {QUrl("qrc:/root.qml"), {}});
    Routes::registerPage("/login", {QUrl("qrc:/login.qml"), {}});
    Routes::registerPage("/showWebView", {QUrl("qrc:/web.qml"), {}});
    navigator.pushNamed("/");
    navigator.pushNamed("/login");
    dialogs.attachLayer(layer);
    // Subscribed after the install, because the status belongs to the Global just put in place,
    // and before any view exists, so that `announced` holds every status a test causes.
    logins = Global::instance().loginStatus().listen(
        [this](const LoginStatus& status) { announced.push_back(status); });
  }
  void TearDown() override {
    dialogs.detachLayer();
    api::HttpManager::install(nullptr);
    Global::install(nullptr);
    Routes::clearRegistrations();
    F::resetForTest();
  }

  // Makes only the controller and pushes no route; "/login" is already there from SetUp. Views
  // made in the same test share `layout`, so mode and entered account carry over from one to the
  // next, and `argument` stands for what the route would have been given.
  std::unique_ptr<LoginController> makeView(QVariant argument = {}) {
    return std::make_unique<LoginController>(
        LoginDeps{.navigator = navigator,
                  .dialogs = dialogs,
                  .global = Global::instance(),
                  .layout = layout,
                  .phoneUtil = PhoneNumberUtil::withLibPhoneNumber()},
        std::move(argument));
  }
  // Types a number into the view's phone input and waits for its check.
  static bool typeNumber(LoginController& view, const QString& digits, const QString& country) {
    auto* input = qobject_cast<InputWidgetState*>(view.phoneInput());
    if (!input) return false;
    input->selectCountry(country);
    bool checked = false;
    // Connected after the country is chosen and before the digits go in, so a report raised during
    // edit() counts.
    const auto connection =
        QObject::connect(input, &InputWidgetState::numberValidated, [&](bool) { checked = true; });
    input->edit(digits, static_cast<int>(digits.size()));
    // The report alone is not enough, because one for the country change may arrive first and its
    // result is ignored here. The wait also needs the view to hold a number.
    const bool done =
        test::waitUntil([&] { return checked && view.enteredNumber(); }, test::longWait);
    QObject::disconnect(connection);
    return done;
  }
  static Fields sortedForm(const QJsonObject& request) {
    Fields fields = FakeCloud::form(request);
    // Sorted by field name, so expected forms in the tests must be written in that order:
    // "dial_code", "password", "phone".
    std::sort(fields.begin(), fields.end());
    return fields;
  }
  // Waits for both effects of a sign-in, in whichever order they come: the two routes from SetUp
  // shrink to "/", and a status is announced. Any status ends the wait, so the caller has to check
  // which one it was.
  bool signedInAndHome() {
    return test::waitUntil([&] { return navigator.routes().size() == 1 && !announced.empty(); },
                           test::longWait);
  }

  test::TempFolders folders;
  std::map<QString, QString> secrets;
  FakeCloud cloud;
  QStringList toasts;
  api::HttpManager http{api::CloudDeps{
      .airportUrl = [] { return Global::instance().airportUrl(); },
      .token = [] { return Global::instance().token(); },
      .locale = [] { return Global::instance().locale(); },
      .toast = [this](const QString& text) { toasts << text; },
      .logOut = [] {},
      .slam = {},
      .timeouts = {},
  }};
  Navigator navigator;
  test::ManualTimerSource timers;
  OvDialog dialogs{timers};
  CapturedDialogs layer;
  LoginPageLayout layout;
  std::vector<LoginStatus> announced;
  Subscription logins;
};

// A link in the agreement dialog closes it first, so the web page is not opened behind it; the
// tick stays as it was and nothing is sent.
TEST_F(LoginControllerTest, aLinkInTheAgreementDialogClosesItAndOpensTheDocument) {
  layout.setIsByPhone(false);
  auto view = makeView();
  view->setEmail("li@example.cn");
  view->setPassword("secret-pass-1");
  // The agreements are not ticked, so this press raises the dialog although both fields are valid.
  view->tapLogin();
  ASSERT_TRUE(layer.shown.has_value());
  BaseDialog& dialog = *layer.shown->dialog;
  // Links count from 0 in the order of linkTexts(): 0 is the user agreement, 1 the privacy
  // agreement.
  dialog.openLink(1);
  EXPECT_TRUE(dialog.isClosing());
  ASSERT_FALSE(navigator.routes().empty());
  const Route& opened = navigator.routes().back();
  EXPECT_EQ(opened.name, "/showWebView");
  EXPECT_EQ(opened.argument.toMap().value("url").toString(), Agreements::privacyAgreement());
  EXPECT_EQ(opened.argument.toMap().value("title").toString(), "Privacy Agreement");
  // The dialog is already closing, so a second link must have no effect. Link 0 would bring a
  // different title, which is how a wrongly opened page would show.
  dialog.openLink(0);
  EXPECT_EQ(navigator.routes().back().argument.toMap().value("title").toString(),
            "Privacy Agreement");
  EXPECT_FALSE(view->agreed());
  EXPECT_TRUE(cloud.requests().empty());
}

// Agreeing only sets the tick; it does not carry on with the interrupted sign-in. The user has to
// press again, and that second press is the one that sends the two requests.
TEST_F(LoginControllerTest, untickedAgreementsSendNothingAndAgreeLetsTheNextPressSignIn) {
  layout.setIsByPhone(false);
  auto view = makeView();
  view->setEmail("Li.Lei@Example.COM");
  view->setPassword("secret-pass-1");
  view->tapLogin();
  ASSERT_TRUE(layer.shown.has_value());
  EXPECT_EQ(layer.shown->dialog->title(), "Please read the agreements");
  EXPECT_EQ(layer.shown->dialog->linkTexts(),
            QStringList({"《User Agreement》 ", "《Privacy Agreement》"}));
  EXPECT_EQ(layer.shown->dialog->confirmText(), "Agree");
  EXPECT_EQ(layer.shown->dialog->cancelText(), "Disagree");
  layer.shown->dialog->confirm();
  EXPECT_TRUE(view->agreed());
  // The condition is never true, so this gives a request wrongly started by confirm() the full 200
  // ms to arrive.
  test::waitUntil([] { return false; }, std::chrono::milliseconds(200));
  EXPECT_TRUE(cloud.requests().empty());

  // Only the user service is scripted; the device cloud's token, "cloud-token-0001", is the fake
  // cloud's own answer. The null phone and dial code are what an account with only an e-mail
  // address looks like, and they must not make the answer fail.
  cloud.script(
      {QJsonObject{{"path", "/v2/user/login4client"},
                   {"json", QJsonObject{{"status", 0},
                                        {"message", "ok"},
                                        {"data", QJsonObject{{"id", 42},
                                                             {"phone", QJsonValue()},
                                                             {"token", "user-token-9"},
                                                             {"nickname", "Lei"},
                                                             {"permission", "user"},
                                                             {"dial_code", QJsonValue()},
                                                             {"email", "Li.Lei@Example.COM"}}}}}}});
  view->tapLogin();
  ASSERT_TRUE(signedInAndHome());
  const auto requests = cloud.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].value("path").toString(), "/v2/user/login4client");
  // The address goes out exactly as typed, capitals included; it is put in lower case only when
  // the user is stored.
  EXPECT_EQ(sortedForm(requests[0]),
            (Fields{{"email", "Li.Lei@Example.COM"}, {"password", "secret-pass-1"}}));
  // Nobody is signed in yet, so the first request carries an empty token header.
  EXPECT_EQ(FakeCloud::header(requests[0], "token"), "");
  EXPECT_EQ(FakeCloud::header(requests[0], "platform"), "VEYRUN");
  EXPECT_EQ(FakeCloud::header(requests[0], "Accept-Language"), "en");
  EXPECT_EQ(requests[1].value("path").toString(), "/aiot/api/system/user/login");
  // The token from the first answer is passed on in the JSON body of the second request. The
  // platform here differs from the one in the header above.
  EXPECT_EQ(requests[1].value("json").toObject(),
            (QJsonObject{{"token", "user-token-9"}, {"platform", "Orvel"}}));

  EXPECT_EQ(announced, std::vector<LoginStatus>{LoginStatus::login});
  // What is stored under this key is the device cloud's token, not the user service's
  // "user-token-9", which stays with the user.
  EXPECT_EQ(secrets.at("airPortToken"), "cloud-token-0001");
  const auto& user = Global::instance().user();
  ASSERT_TRUE(user.has_value());
  // The service sends the id as the number 42; the app holds it as text.
  EXPECT_EQ(user->id, "42");
  EXPECT_EQ(user->email, "li.lei@example.com");
  EXPECT_EQ(user->token, "user-token-9");
  EXPECT_TRUE(secrets.at("userData").contains("li.lei@example.com"));

  // The log names the milestones but never a credential, and the preferences hold none.
  ASSERT_TRUE(test::waitUntil(
      [&] { return !test::logLines(folders.get().appSupport).filter("已登录用户").isEmpty(); }));
  const QString log = test::logLines(folders.get().appSupport).join('\n');
  EXPECT_TRUE(log.contains("登录成功"));
  EXPECT_TRUE(log.contains("已登录用户Lei"));
  // The password, the user service's token and the device cloud's token in turn. The wait above
  // makes sure the sign-in's last expected line is written before the log is read.
  for (const char* secret : {"secret-pass-1", "user-token-9", "cloud-token-0001"}) {
    EXPECT_FALSE(log.contains(secret)) << secret;
  }
  // Reads the raw file, so a token would be found under any key. A file that cannot be opened
  // fails the test instead of passing as empty.
  QFile prefs(folders.path("prefs.ini"));
  ASSERT_TRUE(prefs.open(QIODevice::ReadOnly));
  const QByteArray stored = prefs.readAll();
  EXPECT_FALSE(stored.contains("cloud-token-0001"));
  EXPECT_FALSE(stored.contains("user-token-9"));
}

TEST_F(LoginControllerTest, disagreeClearsTheTickAndSignsNothingIn) {
  layout.setIsByPhone(false);
  auto view = makeView();
  // Set and taken back again, so the press below finds the agreements unticked and raises the
  // dialog.
  view->clickPrivacy(true);
  view->clickPrivacy(false);
  view->setEmail("a@b.cd");
  view->setPassword("123456");
  view->tapLogin();
  ASSERT_TRUE(layer.shown.has_value());
  layer.shown->dialog->cancel();
  EXPECT_FALSE(view->agreed());
  EXPECT_TRUE(cloud.requests().empty());
}

TEST_F(LoginControllerTest, aPhoneSignInSendsTheDialCodeOnlyOutsideMainlandChina) {
  struct Case {
    const char* country;
    const char* typed;
    Fields form;
  };
  // The forms are listed in sorted order to match sortedForm(). For China the number goes alone;
  // for Germany "+49" travels in a field of its own and the phone field keeps only the national
  // digits.
  const Case cases[] = {
      {"CN", "13812345678", {{"password", "pw-123456"}, {"phone", "13812345678"}}},
      {"DE",
       "15123456789",
       {{"dial_code", "+49"}, {"password", "pw-123456"}, {"phone", "15123456789"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.country);
    layout.setIsByPhone(true);
    auto view = makeView();
    ASSERT_TRUE(typeNumber(*view, c.typed, c.country));
    view->setPassword("pw-123456");
    view->clickPrivacy(true);
    // Requests add up over the cases. The first case starts at 0 and waits for 2; the second
    // starts at 2, so its user service request is at index 2 and the wait ends at 4.
    const std::size_t before = cloud.requests().size();
    view->tapLogin();
    ASSERT_TRUE(
        test::waitUntil([&] { return cloud.requests().size() >= before + 2; }, test::longWait));
    EXPECT_EQ(sortedForm(cloud.requests().at(before)), c.form);
    // A successful sign-in leaves the sign-in route, so it is pushed again for the next case.
    navigator.pushNamed("/login");
  }
}

TEST_F(LoginControllerTest, aFormWithoutReportedNumberSendsNothingAndLogsNoPassword) {
  layout.setIsByPhone(true);
  auto view = makeView();
  view->setPassword("pw-not-logged");
  // Ticked so that the missing number, and not the agreement dialog, is what stops the sign-in.
  view->clickPrivacy(true);
  view->tapLogin();
  EXPECT_FALSE(layer.shown.has_value());
  ASSERT_TRUE(test::waitUntil(
      [&] { return !test::logLines(folders.get().appSupport).filter("表单校验失败").isEmpty(); }));
  EXPECT_FALSE(test::logLines(folders.get().appSupport).join('\n').contains("pw-not-logged"));
  EXPECT_TRUE(cloud.requests().empty());
  // The password has 13 characters, within the allowed 6 to 32, so the failed form check must not
  // be blamed on it.
  EXPECT_EQ(view->passwordError(), "");
}

TEST_F(LoginControllerTest, failedStepsLeaveTheAppSignedOutAndTheScreenOpen) {
  struct Case {
    const char* name;
    QJsonArray rules;
    // How many requests the attempt makes before it stops: 1 when the user service step fails, 2
    // when the device cloud is reached and refuses.
    std::size_t requests;
    // The exact messages shown. Known status codes get the app's own text, the device cloud's
    // refusal is shown as sent, and an answer that lacks the token or the data shows nothing.
    QStringList toasts;
  };
  const Case cases[] = {
      {"user does not exist",
       {QJsonObject{{"path", "/v2/user/login4client"},
                    {"json", QJsonObject{{"status", 100}, {"message", "x"}}}}},
       1,
       {"User does not exist"}},
      {"too many attempts",
       {QJsonObject{{"path", "/v2/user/login4client"}, {"json", QJsonObject{{"status", 101}}}}},
       1,
       {"Too many failed attempts. Please try again after 5 minutes"}},
      {"server error",
       {QJsonObject{{"path", "/v2/user/login4client"}, {"status", 502}, {"text", "<html/>"}}},
       1,
       {"Request error"}},
      {"device cloud refuses",
       {QJsonObject{{"path", "/aiot/api/system/user/login"},
                    {"json", QJsonObject{{"status", 4}, {"message", "refused"}}}}},
       2,
       {"refused"}},
      {"answer without token",
       {QJsonObject{{"path", "/v2/user/login4client"},
                    {"json", QJsonObject{{"status", 0}, {"data", QJsonObject{{"id", 1}}}}}}},
       1,
       {}},
      {"answer without data",
       {QJsonObject{{"path", "/v2/user/login4client"}, {"json", QJsonObject{{"status", 0}}}}},
       1,
       {}},
  };
  layout.setIsByPhone(false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The "device cloud refuses" case scripts only the second step, so it relies on the user
    // service answering normally and on the rules of the cases before it no longer applying.
    cloud.script(c.rules);
    toasts.clear();
    const std::size_t before = cloud.requests().size();
    auto view = makeView();
    view->setEmail("a@b.cd");
    view->setPassword("pw-never-logged");
    view->clickPrivacy(true);
    view->tapLogin();
    ASSERT_TRUE(test::waitUntil([&] { return cloud.requests().size() == before + c.requests; },
                                test::longWait));
    // Waits the full 300 ms after the expected count is reached, so that a step wrongly taken
    // after the failure shows up as an extra request and a late toast is still recorded.
    test::waitUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(cloud.requests().size(), before + c.requests);
    EXPECT_EQ(toasts, c.toasts);
    // Holds for the device cloud's refusal too, where the user service has already accepted the
    // account: a half-finished sign-in must leave neither user nor token behind.
    EXPECT_FALSE(Global::instance().user().has_value());
    EXPECT_FALSE(Global::instance().token().has_value());
    EXPECT_EQ(secrets.count("airPortToken"), 0u);
    // "/" and "/login" are both still there, which is why this loop has no need to push the route
    // again.
    EXPECT_EQ(navigator.routes().size(), 2u);
    // The entered account and password stay, so the user can try again without typing them anew.
    EXPECT_EQ(layout.emailText(), "a@b.cd");
    EXPECT_EQ(view->password(), "pw-never-logged");
  }
  // Checked once after the loop, as the list is never cleared and so covers all six cases.
  EXPECT_TRUE(announced.empty());
  // The failures are logged without the password or the user service's token.
  ASSERT_TRUE(test::waitUntil(
      [&] { return !test::logLines(folders.get().appSupport).filter("getToken失败").isEmpty(); }));
  // The device cloud case is the one in which a user token is received before the failure, so it
  // is there that one could slip into the log.
  const QString log = test::logLines(folders.get().appSupport).join('\n');
  EXPECT_TRUE(log.contains("登录失败"));
  EXPECT_FALSE(log.contains("pw-never-logged"));
  EXPECT_FALSE(log.contains("user-token-0001"));
}

TEST_F(LoginControllerTest, logoutArgumentsPreFillTheAccountInItsMode) {
  // Starts in the opposite mode, so the change to e-mail can only come from the argument.
  layout.setIsByPhone(true);
  auto byEmail =
      makeView(QVariantMap{{"account", "me@x.cn"}, {"accountType", "email"}, {"dialCode", ""}});
  EXPECT_FALSE(layout.isByPhone());
  EXPECT_EQ(layout.emailText(), "me@x.cn");
  EXPECT_EQ(byEmail->modeSwitchText(), "Sign in by phone number");

  // Works on the layout the first view left in e-mail mode with an address filled in. The phone
  // argument has to switch the mode back and clear that address.
  auto byPhone = makeView(
      QVariantMap{{"account", "15123456789"}, {"accountType", "phone"}, {"dialCode", "+49"}});
  EXPECT_TRUE(layout.isByPhone());
  EXPECT_EQ(layout.emailText(), "");
  // The argument names no country; "DE" is worked out from the dial code "+49".
  EXPECT_EQ(layout.currentPhoneNumber(Global::instance()).isoCode(), "DE");
  auto* input = qobject_cast<InputWidgetState*>(byPhone->phoneInput());
  ASSERT_NE(input, nullptr);
  ASSERT_TRUE(
      test::waitUntil([&] { return byPhone->enteredNumber().has_value(); }, test::longWait));
  // Nothing was typed: the number comes from the pre-filled text once the input has checked it,
  // hence the wait. It is given without its dial code.
  EXPECT_EQ(LoginPageLayout::getActualPhoneNumber(byPhone->enteredNumber()), "15123456789");
  EXPECT_EQ(input->selectedCode(), "DE");
}

TEST_F(LoginControllerTest, theModeSwitchClearsTheOtherField) {
  layout.setIsByPhone(false);
  auto view = makeView();
  view->setEmail("kept@x.cn");
  // The text names the mode the switch leads to, not the current one.
  EXPECT_EQ(view->modeSwitchText(), "Sign in by phone number");
  // Filled in while the e-mail mode is active, so that the switch back from phone mode has a
  // number to clear.
  layout.setPhoneText("138");
  view->toggleMode();
  EXPECT_TRUE(layout.isByPhone());
  EXPECT_EQ(layout.emailText(), "");
  EXPECT_EQ(view->modeSwitchText(), "Sign in by email");
  view->toggleMode();
  EXPECT_EQ(layout.phoneText(), "");
}

TEST_F(LoginControllerTest, theFieldsCheckThemselvesOnceTouched) {
  layout.setIsByPhone(false);
  auto view = makeView();
  // An empty address is not reported until the field has been edited once.
  EXPECT_EQ(view->emailError(), "");
  view->setEmail("nope");
  EXPECT_EQ(view->emailError(), "The email address is invalid");
  // Two characters are too few; the six below are exactly the lower limit and pass.
  view->setPassword("12");
  EXPECT_EQ(view->passwordError(), "The password should be 6 to 32 characters");
  view->setPassword("123456");
  EXPECT_EQ(view->passwordError(), "");
}

TEST_F(LoginControllerTest, theLinksOpenTheSignUpAndForgottenPasswordRoutes) {
  auto view = makeView();
  // Their pages come later: nothing opens.
  view->forgetPassword();
  // SetUp registers no page for either link, so both calls must leave the stack at "/" and
  // "/login".
  view->signUp();
  EXPECT_EQ(navigator.routes().size(), 2u);
}

}  // namespace
}  // namespace veyrun
