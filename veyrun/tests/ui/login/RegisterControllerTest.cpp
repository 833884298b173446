#include "ui/login/RegisterController.h"

#include <QJsonArray>
#include <QJsonObject>

#include "ui/login/AccountScreenFixture.h"
#include "widgets/ValidateCodeSuffixController.h"

namespace veyrun {
namespace {

using namespace std::chrono_literals;
using test::FakeCloud;
using test::Fields;

class RegisterControllerTest : public test::AccountScreenFixture {
 protected:
  std::unique_ptr<RegisterController> makeView() {
    return std::make_unique<RegisterController>(screenDeps());
  }
  // A phone-mode form that passes its rules.
  std::unique_ptr<RegisterController> filledPhoneView(const QString& digits,
                                                      const QString& country) {
    layout.setIsByPhone(true);
    auto view = makeView();
    EXPECT_TRUE(typeNumber(view->phoneInput(), digits, country));
    view->setPassword(" pass word ");
    view->setConfirmation(" pass word ");
    return view;
  }
  bool sendLabelIs(RegisterController& view, const QString& label) {
    return test::waitUntil([&] { return view.sender().label() == label; }, test::longWait);
  }
};

// The code request carries the national number, the action and the dial code unless it is
// "+86"; a sent code counts 60 s down and "Send" comes back one tick after "0 s".
TEST_F(RegisterControllerTest, aCodeRequestNamesTheNumberAndCountsDownAfterSuccess) {
  struct Case {
    const char* country;
    const char* digits;
    Fields form;
  };
  const Case cases[] = {
      {"GB",
       "7400 123456",
       {{"action", "register"}, {"dial_code", "+44"}, {"phone", "7400123456"}}},
      {"CN", "13800138000", {{"action", "register"}, {"phone", "13800138000"}}},
  };
  for (const Case& item : cases) {
    SCOPED_TRACE(item.country);
    auto view = filledPhoneView(item.digits, item.country);
    const size_t before = requestsTo("/v2/common/smsValid").size();
    view->sender().send();
    ASSERT_TRUE(sendLabelIs(*view, "60 s"));
    const auto sent = requestsTo("/v2/common/smsValid");
    ASSERT_EQ(sent.size(), before + 1);
    EXPECT_EQ(sortedForm(sent.back()), item.form);
    view->sender().send();  // counting: nothing more goes out
    timers.advance(60s);
    EXPECT_EQ(view->sender().label(), "0 s");
    timers.advance(1s);
    EXPECT_EQ(view->sender().label(), "Send");
    test::waitUntil([] { return false; }, 200ms);
    EXPECT_EQ(requestsTo("/v2/common/smsValid").size(), before + 1);
  }
}

// Nothing goes out for an empty phone field (a top toast says so), a form that fails its
// rules, or an e-mail form without a password.
TEST_F(RegisterControllerTest, aCodeIsNotAskedForWithAnIncompleteForm) {
  layout.setIsByPhone(true);
  auto empty = makeView();
  empty->sender().send();
  ASSERT_TRUE(test::waitUntil([&] { return toasts.toastVisible(); }));
  EXPECT_EQ(toasts.toastText(), "Wrong phone number");
  EXPECT_TRUE(toasts.toastOnTop());

  auto mismatched = filledPhoneView("13812345678", "CN");
  mismatched->setConfirmation("other pass");
  mismatched->sender().send();
  EXPECT_TRUE(
      test::waitUntil([&] { return mismatched->confirmationError() != ""; }, test::longWait));
  EXPECT_EQ(mismatched->confirmationError(), "The passwords should be the same");

  layout.setIsByPhone(false);
  auto byEmail = makeView();
  byEmail->setEmail("li@example.cn");
  byEmail->sender().send();
  EXPECT_TRUE(test::waitUntil([&] { return byEmail->passwordError() != ""; }, test::longWait));
  EXPECT_EQ(byEmail->passwordError(), "The password can't be empty");
  EXPECT_TRUE(staysQuiet());
  EXPECT_EQ(empty->sender().label(), "Send");
}

// A refused code request leaves "Send" usable at once and shows the service's message.
TEST_F(RegisterControllerTest, aRefusedCodeRequestLeavesSendAvailable) {
  cloud.script({QJsonObject{
      {"path", "/v2/common/emailValid"},
      {"json", QJsonObject{{"status", 80}, {"message", "SMS has already been sent"}}}}});
  layout.setIsByPhone(false);
  auto view = makeView();
  view->setEmail("li@example.cn");
  view->setPassword("secret-1");
  view->setConfirmation("secret-1");
  view->sender().send();
  ASSERT_TRUE(test::waitUntil([&] { return toasts.toastVisible(); }, test::longWait));
  EXPECT_EQ(toasts.toastText(), "SMS has already been sent");
  EXPECT_EQ(view->sender().label(), "Send");
  const auto sent = requestsTo("/v2/common/emailValid");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(FakeCloud::form(sent[0]), (Fields{{"action", "register"}, {"email", "li@example.cn"}}));
  view->sender().send();
  EXPECT_TRUE(test::waitUntil([&] { return requestsTo("/v2/common/emailValid").size() == 2; },
                              test::longWait));
}

// "Sign up": an empty code toasts and shows the field errors; unticked agreements ask first
// ("Agree" only ticks); then one request with the code and password as typed, whatever the
// number of presses while it runs, and the sign-in screen above this one.
TEST_F(RegisterControllerTest, signUpAsksForTheCodeAndAgreementsThenSignsUpOnce) {
  navigator.pushNamed("/register");
  auto view = filledPhoneView("7400123456", "GB");
  view->setConfirmation("");
  view->tapRegister();
  EXPECT_EQ(toasts.toastText(), "The code can't be empty");
  EXPECT_TRUE(toasts.toastOnTop());
  EXPECT_EQ(view->codeError(), "The code can't be empty");
  EXPECT_EQ(view->confirmationError(), "The password can't be empty");

  view->setConfirmation(" pass word ");
  view->setCode(" 1234 ");
  view->tapRegister();
  ASSERT_TRUE(layer.shown.has_value());
  EXPECT_EQ(layer.shown->dialog->title(), "Please read the agreements");
  EXPECT_EQ(layer.shown->dialog->confirmText(), "Agree");
  EXPECT_EQ(layer.shown->dialog->cancelText(), "Disagree");
  layer.shown->dialog->confirm();
  EXPECT_TRUE(view->agreed());
  EXPECT_TRUE(staysQuiet());

  cloud.script({QJsonObject{{"path", "/v2/user/register"}, {"delay_ms", 300}}});
  view->tapRegister();
  view->tapRegister();
  EXPECT_TRUE(view->registering());
  ASSERT_TRUE(test::waitUntil([&] { return routeNames().size() == 4; }, test::longWait));
  EXPECT_EQ(routeNames(), QStringList({"/", "/login", "/register", "/login"}));
  EXPECT_EQ(toasts.toastText(), "Signed up successfully");
  EXPECT_TRUE(toasts.toastOnTop());
  EXPECT_FALSE(view->registering());
  EXPECT_EQ(layout.phoneText(), "7400123456");
  test::waitUntil([] { return false; }, 300ms);
  const auto sent = requestsTo("/v2/user/register");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sortedForm(sent[0]), (Fields{{"dial_code", "+44"},
                                         {"password", " pass word "},
                                         {"phone", "7400123456"},
                                         {"validate", " 1234 "}}));
  const QString log = appLog();
  EXPECT_FALSE(log.contains("pass word"));
  EXPECT_FALSE(log.contains("1234"));
}

// A refused sign-up keeps the screen and its fields, and "Sign up" can be pressed again.
TEST_F(RegisterControllerTest, aRefusedSignUpKeepsTheScreen) {
  cloud.script({QJsonObject{
      {"path", "/v2/user/register"},
      {"json", QJsonObject{{"status", 90}, {"message", "This user already exists"}}}}});
  navigator.pushNamed("/register");
  layout.setIsByPhone(false);
  auto view = makeView();
  view->setEmail("li@example.cn");
  view->setPassword("secret-1");
  view->setConfirmation("secret-1");
  view->setCode("5678");
  view->clickPrivacy(true);
  view->tapRegister();
  ASSERT_TRUE(test::waitUntil([&] { return !view->registering(); }, test::longWait));
  EXPECT_FALSE(clientToasts.isEmpty());
  EXPECT_EQ(routeNames(), QStringList({"/", "/login", "/register"}));
  EXPECT_EQ(view->code(), "5678");
  EXPECT_EQ(layout.emailText(), "li@example.cn");
  const auto sent = requestsTo("/v2/user/register");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sortedForm(sent[0]),
            (Fields{{"email", "li@example.cn"}, {"password", "secret-1"}, {"validate", "5678"}}));
  view->tapRegister();
  EXPECT_TRUE(
      test::waitUntil([&] { return requestsTo("/v2/user/register").size() == 2; }, test::longWait));
}

}  // namespace
}  // namespace veyrun
