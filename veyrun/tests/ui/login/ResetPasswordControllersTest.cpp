#include "ui/login/ResetPasswordControllers.h"

#include <memory>

#include <QJsonArray>
#include <QJsonObject>

#include "support/TakenAnswers.h"
#include "ui/login/AccountScreenFixture.h"

namespace veyrun {
namespace {

using namespace std::chrono_literals;
using test::FakeCloud;
using test::Fields;

class ResetPasswordTest : public test::AccountScreenFixture {
 protected:
  void SetUp() override {
    AccountScreenFixture::SetUp();
    for (const char* name : {"/validateCode", "/resetPassword"}) {
      Routes::registerPage(name, {QUrl(QStringLiteral("qrc:/page.qml")), {}});
    }
  }
  QVariant topArgument() const { return navigator.routes().back().argument; }
  // Runs the three screens from the number to the new password; false when a step fails.
  bool resetByPhone(const QString& digits, const QString& country, const QString& code,
                    const QString& password) {
    navigator.pushNamed("/forget");
    layout.setIsByPhone(true);
    ForgetController forget(screenDeps());
    if (!typeNumber(forget.phoneInput(), digits, country)) return false;
    forget.next();
    if (routeNames().back() != "/validateCode") return false;
    ValidateController validate(screenDeps(), topArgument());
    validate.sender().send();
    if (!test::waitUntil([&] { return validate.sender().label() == "60 s"; }, test::longWait))
      return false;
    validate.setCode(code);
    validate.next();
    if (!test::waitUntil([&] { return routeNames().back() == "/resetPassword"; }, test::longWait))
      return false;
    EXPECT_FALSE(toasts.busy());
    PasswordController reset(screenDeps(), topArgument());
    reset.setPassword(password);
    reset.setConfirmation(password);
    reset.confirm();
    return test::waitUntil([&] { return routeNames().back() == "/login"; }, test::longWait);
  }
};

// Every request of the flow names the number, with the dial code only outside "+86"; the
// code and password go as typed (blanks included) and stay out of the log; the flow's screens
// are gone afterwards.
TEST_F(ResetPasswordTest, theFlowSendsTheNumberCodeAndPasswordAndReturnsToSignIn) {
  struct Case {
    const char* country;
    const char* digits;
    const char* national;
    std::optional<QString> dial;
  };
  const Case cases[] = {{"CN", "13800138000", "13800138000", std::nullopt},
                        {"GB", "7400123456", "7400123456", QString("+44")}};
  for (const Case& item : cases) {
    SCOPED_TRACE(item.country);
    const size_t before = cloud.requests().size();
    ASSERT_TRUE(resetByPhone(item.digits, item.country, " 2468 ", " new-pass-1 "));
    EXPECT_EQ(routeNames(), QStringList({"/", "/login"}));
    const auto all = cloud.requests();
    ASSERT_EQ(all.size(), before + 3);
    auto withDial = [&](Fields fields) {
      if (item.dial) fields.emplace_back("dial_code", *item.dial);
      std::sort(fields.begin(), fields.end());
      return fields;
    };
    EXPECT_EQ(all[before].value("path").toString(), "/v2/common/smsValid");
    EXPECT_EQ(sortedForm(all[before]),
              withDial({{"action", "reset_pwd"}, {"phone", item.national}}));
    EXPECT_EQ(all[before + 1].value("path").toString(), "/v2/common/checkValid");
    EXPECT_EQ(
        sortedForm(all[before + 1]),
        withDial({{"action", "reset_pwd"}, {"phone", item.national}, {"validate", " 2468 "}}));
    EXPECT_EQ(all[before + 2].value("path").toString(), "/v2/user/resetPwd");
    EXPECT_EQ(
        sortedForm(all[before + 2]),
        withDial({{"password", " new-pass-1 "}, {"phone", item.national}, {"validate", " 2468 "}}));
  }
  const QString log = appLog();
  EXPECT_FALSE(log.contains("2468"));
  EXPECT_FALSE(log.contains("new-pass-1"));
}

// Entered without the sign-in screen below, the flow ends on a sign-in screen right above the
// root.
TEST_F(ResetPasswordTest, withoutSignInBelowTheFlowIsReplacedBySignInAboveTheRoot) {
  navigator.pop();
  ASSERT_EQ(routeNames(), QStringList({"/"}));
  ASSERT_TRUE(resetByPhone("13800138000", "CN", "1357", "new-pass-2"));
  EXPECT_EQ(routeNames(), QStringList({"/", "/login"}));
}

// By e-mail: the address is shown and sent; a refused check keeps the screen and the overlay
// closes.
TEST_F(ResetPasswordTest, anEmailResetAndARefusedCheckStayOnTheCodeScreen) {
  cloud.script({QJsonObject{
      {"path", "/v2/common/checkValid"},
      {"json", QJsonObject{{"status", 101}, {"message", "Incorrect verification code"}}}}});
  navigator.pushNamed("/forget");
  layout.setIsByPhone(false);
  ForgetController forget(screenDeps());
  forget.setEmail("li@example");
  forget.next();
  EXPECT_EQ(forget.emailError(), "The email address is invalid");
  EXPECT_EQ(routeNames().back(), "/forget");
  forget.setEmail("li@example.cn");
  forget.next();
  ASSERT_EQ(routeNames().back(), "/validateCode");
  ValidateController validate(screenDeps(), topArgument());
  EXPECT_EQ(validate.address(), "li@example.cn");
  validate.sender().send();
  ASSERT_TRUE(test::waitUntil([&] { return validate.sender().label() == "60 s"; }));
  validate.setCode("9999");
  validate.next();
  ASSERT_TRUE(test::waitUntil([&] { return requestsTo("/v2/common/checkValid").size() == 1; }));
  ASSERT_TRUE(test::waitUntil([&] { return !toasts.busy(); }));
  EXPECT_FALSE(clientToasts.isEmpty());
  EXPECT_EQ(routeNames().back(), "/validateCode");
  EXPECT_EQ(validate.code(), "9999");
  EXPECT_EQ(FakeCloud::form(requestsTo("/v2/common/emailValid").at(0)),
            (Fields{{"action", "reset_pwd"}, {"email", "li@example.cn"}}));
}

// The code screen goes while the cloud holds its check of the code, which is answered once it
// has gone: the answer touches nothing of the screen, and nothing of it is pushed.
TEST_F(ResetPasswordTest, leavingTheCodeScreenDuringTheCheckLetsItsLateAnswerTouchNothing) {
  cloud.script({QJsonObject{{"path", "/v2/common/checkValid"}, {"action", "held"}}});
  navigator.pushNamed("/forget");
  layout.setIsByPhone(false);
  ForgetController forget(screenDeps());
  forget.setEmail("li@example.cn");
  forget.next();
  ASSERT_EQ(routeNames().back(), "/validateCode");
  auto validate = std::make_unique<ValidateController>(screenDeps(), topArgument());
  validate->setCode("9999");
  validate->next();
  ASSERT_TRUE(test::waitUntil([&] { return requestsTo("/v2/common/checkValid").size() == 1; }));
  EXPECT_TRUE(toasts.busy());
  validate.reset();
  EXPECT_FALSE(toasts.busy()) << "the overlay outlived the screen that showed it";

  test::TakenAnswers taken(http);
  ASSERT_TRUE(taken.watching());
  // The check's default answer: the code is right.
  cloud.script({});
  EXPECT_TRUE(taken.waitFor(1)) << "the late answer was not taken";
  EXPECT_FALSE(appLog().contains("onTapNext")) << "the check ran on after its screen went";
  EXPECT_EQ(routeNames().back(), "/validateCode");
  EXPECT_FALSE(toasts.busy());
}

// Without its argument the code screen sends nothing; the password screen sends what it has
// and the refusal is the client's.
TEST_F(ResetPasswordTest, screensWithoutTheirArgument) {
  ValidateController validate(screenDeps(), QVariant());
  const tl::expected<bool, QString> answer = QCoro::waitFor(validate.sendCode());
  EXPECT_EQ(answer, false);
  EXPECT_TRUE(staysQuiet());

  cloud.script({QJsonObject{
      {"path", "/v2/user/resetPwd"},
      {"json", QJsonObject{{"status", 110}, {"message", "Incorrect verification code"}}}}});
  navigator.pushNamed("/resetPassword");
  PasswordController reset(screenDeps(), QVariant());
  reset.setPassword("new-pass-3");
  reset.setConfirmation("new-pass-3");
  reset.confirm();
  ASSERT_TRUE(test::waitUntil([&] { return requestsTo("/v2/user/resetPwd").size() == 1; }));
  ASSERT_TRUE(test::waitUntil([&] { return !clientToasts.isEmpty(); }));
  EXPECT_EQ(routeNames().back(), "/resetPassword");
  EXPECT_EQ(sortedForm(requestsTo("/v2/user/resetPwd").at(0)),
            (Fields{{"email", ""}, {"password", "new-pass-3"}, {"validate", ""}}));
}

}  // namespace
}  // namespace veyrun
