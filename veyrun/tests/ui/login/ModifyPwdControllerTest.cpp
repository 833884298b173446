#include "ui/login/ModifyPwdController.h"

#include <QJsonArray>
#include <QJsonObject>

#include "ui/login/AccountScreenFixture.h"

namespace veyrun {
namespace {

using namespace std::chrono_literals;
using test::Fields;

class ModifyPwdControllerTest : public test::AccountScreenFixture {
 protected:
  void SetUp() override {
    AccountScreenFixture::SetUp();
    Routes::registerPage("/modifyPassword", {QUrl(QStringLiteral("qrc:/page.qml")), {}});
    navigator.pop();
    navigator.pushNamed("/modifyPassword");
  }
  void signIn(User user) {
    Global& global = Global::instance();
    QCoro::waitFor(global.setToken(QString("cloud-token-7")));
    global.setUser(std::move(user));
    QCoro::waitFor(global.saveUser());
  }
  static User phoneUser(std::optional<QString> email) {
    return User{.id = "7",
                .phone = "13800138000",
                .token = QString("user-token-7"),
                .nickname = QString("Lei"),
                .permission = std::nullopt,
                .dialCode = QString("+86"),
                .email = std::move(email)};
  }
  void fill(ModifyPwdController& view) {
    view.setOldPassword(" old-pass-1 ");
    view.setPassword("new-pass-1");
    view.setConfirmation("new-pass-1");
  }
  bool signedOutOnSignIn() {
    timers.advance(500ms);
    return test::waitUntil(
        [&] {
          return !Global::instance().user() && routeNames() == QStringList({"/", "/login"});
        },
        test::longWait);
  }
};

// A phone account sends its dial code even for "+86"; presses while the change runs send
// nothing; a success toasts, and 500 ms later the user is signed out and the sign-in screen
// takes this one's place.
TEST_F(ModifyPwdControllerTest, aPhoneChangeSendsTheDialCodeOnceAndSignsOut) {
  signIn(phoneUser(QString("li@example.cn")));
  layout.setIsByPhone(true);
  cloud.script({QJsonObject{{"path", "/v2/user/editPwd"}, {"delay_ms", 300}}});
  ModifyPwdController view(screenDeps());
  EXPECT_TRUE(view.showModeSwitch());
  EXPECT_EQ(view.account(), "13800138000");
  fill(view);
  view.confirm();
  view.confirm();
  EXPECT_TRUE(view.busy());
  ASSERT_TRUE(test::waitUntil([&] { return toasts.toastText() == "Succeed!"; }, test::longWait));
  EXPECT_TRUE(Global::instance().user().has_value()) << "signed out only after 500 ms";
  ASSERT_TRUE(signedOutOnSignIn());
  EXPECT_EQ(secrets.count("airPortToken"), 0u);
  const auto sent = requestsTo("/v2/user/editPwd");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sortedForm(sent[0]), (Fields{{"dial_code", "+86"},
                                         {"new_password", "new-pass-1"},
                                         {"password", " old-pass-1 "},
                                         {"phone", "13800138000"}}));
  EXPECT_FALSE(appLog().contains("old-pass-1"));
  EXPECT_FALSE(appLog().contains("new-pass-1"));
}

// Leaving the screen while the change is out, or within the 500 ms after "Succeed!", still
// signs the user out: the old tokens are gone and the sign-in screen comes up.
TEST_F(ModifyPwdControllerTest, leavingTheScreenNeverKeepsTheOldTokens) {
  enum class Leave { whileSending, afterSuccess };
  for (const Leave leave : {Leave::whileSending, Leave::afterSuccess}) {
    SCOPED_TRACE(leave == Leave::whileSending ? "while sending" : "after success");
    signIn(phoneUser(QString("li@example.cn")));
    layout.setIsByPhone(true);
    cloud.script({QJsonObject{{"path", "/v2/user/editPwd"}, {"delay_ms", 300}}});
    auto view = std::make_unique<ModifyPwdController>(screenDeps());
    fill(*view);
    view->confirm();
    if (leave == Leave::afterSuccess) {
      ASSERT_TRUE(
          test::waitUntil([&] { return toasts.toastText() == "Succeed!"; }, test::longWait));
    }
    view.reset();
    navigator.pop();
    if (leave == Leave::whileSending) {
      // The sign-out's 500 ms start when the answer arrives.
      const std::size_t before = timers.pendingCount();
      ASSERT_TRUE(test::waitUntil([&] { return timers.pendingCount() > before; }, test::longWait));
    }
    ASSERT_TRUE(signedOutOnSignIn());
    EXPECT_EQ(secrets.count("airPortToken"), 0u);
    navigator.pop();
    navigator.pushNamed("/modifyPassword");
  }
}

// A user with only an e-mail address is in e-mail mode without a switch; a refusal keeps the
// screen, the user and the fields.
TEST_F(ModifyPwdControllerTest, anEmailOnlyUserAndARefusal) {
  User user = phoneUser(QString("li@example.cn"));
  user.phone.clear();
  signIn(user);
  layout.setIsByPhone(true);
  cloud.script(
      {QJsonObject{{"path", "/v2/user/editPwd"},
                   {"json", QJsonObject{{"status", 111}, {"message", "Wrong password"}}}}});
  ModifyPwdController view(screenDeps());
  EXPECT_FALSE(layout.isByPhone());
  EXPECT_FALSE(view.showModeSwitch());
  EXPECT_EQ(view.account(), "li@example.cn");
  fill(view);
  view.confirm();
  ASSERT_TRUE(test::waitUntil([&] { return !view.busy(); }, test::longWait));
  timers.advance(1s);
  EXPECT_FALSE(clientToasts.isEmpty());
  EXPECT_TRUE(Global::instance().user().has_value());
  EXPECT_EQ(routeNames(), QStringList({"/", "/modifyPassword"}));
  EXPECT_EQ(view.oldPassword(), " old-pass-1 ");
  EXPECT_EQ(sortedForm(requestsTo("/v2/user/editPwd").at(0)),
            (Fields{{"email", "li@example.cn"},
                    {"new_password", "new-pass-1"},
                    {"password", " old-pass-1 "}}));
}

// Without a user, or with one that has neither phone nor e-mail, nothing is sent: a toast, the
// sign-out and the sign-in screen.
TEST_F(ModifyPwdControllerTest, withoutAUsableUserTheScreenSignsOut) {
  for (const bool withUser : {false, true}) {
    SCOPED_TRACE(withUser);
    if (withUser) {
      User user = phoneUser(std::nullopt);
      user.phone.clear();
      signIn(user);
      navigator.pop();
      navigator.pushNamed("/modifyPassword");
    }
    ModifyPwdController view(screenDeps());
    fill(view);
    view.confirm();
    EXPECT_EQ(toasts.toastText(), "Error getting user info. Please sign in and try again.");
    ASSERT_TRUE(signedOutOnSignIn());
  }
  EXPECT_TRUE(staysQuiet());
}

}  // namespace
}  // namespace veyrun
