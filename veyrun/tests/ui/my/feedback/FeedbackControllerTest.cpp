#include "ui/my/feedback/FeedbackController.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QTcpServer>

#include "ui/login/AccountPages.h"
#include "ui/login/AccountScreenFixture.h"

namespace veyrun {
namespace {

using namespace std::chrono_literals;
using test::FakeCloud;
using test::Fields;

// The feedback form against the fake cloud playing the feedback service on its own port.
class FeedbackControllerTest : public test::AccountScreenFixture {
 protected:
  void SetUp() override {
    AccountScreenFixture::SetUp();
    navigator.pushNamed("/showWebView");  // stands for the feedback page the form closes
  }
  std::unique_ptr<FeedbackController> makeForm(QString base = {}) {
    return std::make_unique<FeedbackController>(FeedbackController::Deps{
        .network = network,
        .global = Global::instance(),
        .navigator = navigator,
        .toasts = toasts,
        .timers = timers,
        .settings = {.baseUrl = base.isEmpty() ? service.origin() : base, .timeout = 30s}});
  }
  void answer(QJsonObject rule) const {
    rule.insert("path", "/bug/submitSuggestion");
    service.script({rule});
  }
  bool toastShows(const QString& text) {
    return test::waitUntil([&] { return toasts.toastText() == text; }, test::longWait);
  }

  FakeCloud service;
  QNetworkAccessManager network;
};

// Text with the form's own separators, a line break, non-ASCII letters and emoji arrives as
// typed, after the edition line; a signed-out user sends the bare names; status 0 closes.
TEST_F(FeedbackControllerTest, theTextArrivesAsTypedAndAnAcceptedFormCloses) {
  const QString texts[] = {QStringLiteral("a&b=c+d%e\nf 12"),
                           QStringLiteral("Größe & 尺寸 = 😀 ok?")};
  for (const QString& text : texts) {
    SCOPED_TRACE(text.toStdString());
    navigator.pushNamed("/showWebView");
    toasts.hideToast();
    answer({{"json", QJsonObject{{"status", 0}}}});
    auto form = makeForm();
    ASSERT_TRUE(form->setText(text));
    form->confirm();
    ASSERT_TRUE(toastShows("☺Successful"));
    EXPECT_TRUE(toasts.toastCentered());
    const QJsonObject sent = service.requests().back();
    EXPECT_EQ(FakeCloud::header(sent, "Content-Type"),
              "application/x-www-form-urlencoded;charset=utf-8");
    const QByteArray raw = QByteArray::fromBase64(sent.value("body").toString().toLatin1());
    EXPECT_TRUE(raw.endsWith("&phone&email")) << raw.toStdString();
    // The fake's urllib reads the fields with values; the bare names are checked above.
    const QByteArray valued = raw.left(raw.size() - int(strlen("&phone&email")));
    const QList<QByteArray> pairs = valued.split('&');
    ASSERT_EQ(pairs.size(), 2);
    EXPECT_EQ(pairs[0], "type=veyrun%20app");
    EXPECT_EQ(QUrl::fromPercentEncoding(pairs[1].mid(int(strlen("description=")))),
              "Flavor.VEYRUN\n" + text);
  }
  EXPECT_EQ(routeNames(), QStringList({"/", "/login", "/showWebView"}));
}

// A signed-in user's phone and e-mail go as fields, in order, read back by urllib.
TEST_F(FeedbackControllerTest, aSignedInUserSendsPhoneAndEmail) {
  Global::instance().setUser(User{.id = "7",
                                  .phone = "13800138000",
                                  .token = QString("user-token-7"),
                                  .nickname = std::nullopt,
                                  .permission = std::nullopt,
                                  .dialCode = QString("+86"),
                                  .email = QString("li+x@example.cn")});
  answer({{"json", QJsonObject{{"status", 0}}}});
  auto form = makeForm();
  ASSERT_TRUE(form->setText("the scan stops at 10%"));
  form->confirm();
  ASSERT_TRUE(toastShows("☺Successful"));
  EXPECT_EQ(FakeCloud::form(service.requests().back()),
            (Fields{{"type", "veyrun app"},
                    {"description", "Flavor.VEYRUN\nthe scan stops at 10%"},
                    {"phone", "13800138000"},
                    {"email", "li+x@example.cn"}}));
}

// Refusals and failures toast their cause; the page stays with its text and "Confirm" is back.
TEST_F(FeedbackControllerTest, failuresKeepThePageAndTheText) {
  struct Case {
    const char* name;
    QJsonObject rule;
    QString toast;
    std::chrono::milliseconds advance;
  };
  const Case cases[] = {
      {"status 3", {{"json", QJsonObject{{"status", 3}}}}, "❌Exception: 3", 0ms},
      // A status that is no int is named as sent, not cut to one ("Exception: 0").
      {"status 0.5", {{"json", QJsonObject{{"status", 0.5}}}}, "❌Exception: 0.5", 0ms},
      {"status 3e9", {{"json", QJsonObject{{"status", 3e9}}}}, "❌Exception: 3000000000", 0ms},
      {"status text", {{"json", QJsonObject{{"status", "0"}}}}, "❌Exception: 0", 0ms},
      {"array", {{"text", "[{\"status\":0}]"}}, "❌not a JSON object", 0ms},
      {"not JSON", {{"text", "<html>busy</html>"}}, "", 0ms},
      {"closed", {{"action", "close"}}, "❌Request Failed", 0ms},
      {"no answer", {{"action", "hang"}}, "❌Request Failed", 30s},
  };
  for (const Case& item : cases) {
    SCOPED_TRACE(item.name);
    toasts.hideToast();
    answer(item.rule);
    auto form = makeForm();
    ASSERT_TRUE(form->setText("0123456789 report"));
    form->confirm();
    EXPECT_FALSE(form->canSend());
    if (item.advance > 0ms) {
      ASSERT_TRUE(test::waitUntil(
          [&] {
            return !service.requests().empty() &&
                   service.requests().back().value("path") == "/bug/submitSuggestion";
          },
          test::longWait));
      test::waitUntil([] { return false; }, 200ms);
      EXPECT_TRUE(form->submitting());
      timers.advance(item.advance);
    }
    ASSERT_TRUE(test::waitUntil([&] { return toasts.toastVisible(); }, test::longWait));
    if (item.toast.isEmpty()) {
      EXPECT_TRUE(toasts.toastText().startsWith("❌"));
      EXPECT_GT(toasts.toastText().size(), 1);
    } else {
      EXPECT_EQ(toasts.toastText(), item.toast);
    }
    EXPECT_EQ(form->text(), "0123456789 report");
    EXPECT_TRUE(form->canSend());
    EXPECT_EQ(routeNames().back(), "/showWebView");
  }
}

// A closed port fails like a lost connection.
TEST_F(FeedbackControllerTest, aClosedPortFails) {
  QTcpServer probe;
  ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
  const QString base = QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort());
  probe.close();
  auto form = makeForm(base);
  ASSERT_TRUE(form->setText("0123456789"));
  form->confirm();
  EXPECT_TRUE(toastShows("❌Request Failed"));
}

// "Confirm" needs 10 characters; 500 characters and 50 lines are the most the box takes.
TEST_F(FeedbackControllerTest, theBoxLimits) {
  auto form = makeForm();
  EXPECT_EQ(form->hint(), "Need ≥ 10 Characters");
  ASSERT_TRUE(form->setText("123456789"));
  EXPECT_FALSE(form->canSend());
  ASSERT_TRUE(form->setText("1234567890"));
  EXPECT_TRUE(form->canSend());
  EXPECT_TRUE(form->setText(QString(500, 'x')));
  EXPECT_FALSE(form->setText(QString(501, 'x')));
  EXPECT_EQ(form->text().size(), 500);
  QStringList lines;
  for (int i = 0; i < 50; ++i) lines << "l";
  EXPECT_TRUE(form->setText(lines.join('\n')));
  lines << "l";
  EXPECT_FALSE(form->setText(lines.join('\n')));
}

// The installation's preferences name the service and its time-out, each with its default;
// the form the account pages make goes there.
TEST_F(FeedbackControllerTest, theServiceAndItsTimeOutComeFromThePreferences) {
  Preferences& prefs = Global::instance().prefs();
  const FeedbackSettings defaults = FeedbackSettings::fromPreferences(prefs);
  EXPECT_EQ(defaults.baseUrl, "https://feedback.orvelrobotics.com");
  EXPECT_EQ(defaults.timeout, 30s);

  prefs.setText("Feedback.baseUrl", service.origin());
  prefs.setText("Feedback.timeoutMs", "5000");
  answer({{"action", "hang"}});
  AccountPages pages(navigator, dialogs, Global::instance(), PhoneNumberUtil::withLibPhoneNumber(),
                     toasts, timers);
  QObject owner;
  auto* form = qobject_cast<FeedbackController*>(pages.feedbackView(&owner));
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(form->setText("through the preferences"));
  form->confirm();
  ASSERT_TRUE(test::waitUntil([&] { return !service.requests().empty(); }, test::longWait));
  EXPECT_EQ(service.requests().front().value("path").toString(), "/bug/submitSuggestion");
  timers.advance(4999ms);
  EXPECT_TRUE(form->submitting());
  timers.advance(1ms);
  EXPECT_TRUE(toastShows("❌Request Failed"));
  EXPECT_FALSE(form->submitting());
}

// Closing the page while its form is out ends the request quietly: no "Request Failed".
TEST_F(FeedbackControllerTest, aRequestEndedByItsOwnPageShowsNothing) {
  Global::instance().prefs().setText("Feedback.baseUrl", service.origin());
  answer({{"action", "hang"}});
  AccountPages pages(navigator, dialogs, Global::instance(), PhoneNumberUtil::withLibPhoneNumber(),
                     toasts, timers);
  auto page = std::make_unique<QObject>();
  auto* form = qobject_cast<FeedbackController*>(pages.feedbackView(page.get()));
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(form->setText("sent, then the page goes"));
  form->confirm();
  ASSERT_TRUE(test::waitUntil([&] { return !service.requests().empty(); }, test::longWait));
  page.reset();
  test::waitUntil([] { return false; }, 200ms);
  EXPECT_FALSE(toasts.toastVisible()) << toasts.toastText().toStdString();
  // Nor does the form's time-out fire later.
  timers.advance(30s);
  EXPECT_FALSE(toasts.toastVisible()) << toasts.toastText().toStdString();
  EXPECT_TRUE(clientToasts.isEmpty());
}

// The answer is printed on the console with any secret in it masked.
QStringList& consoleLines() {
  static QStringList lines;
  return lines;
}
void keepConsoleLine(QtMsgType, const QMessageLogContext&, const QString& text) {
  consoleLines().append(text);
}

TEST_F(FeedbackControllerTest, thePrintedAnswerCarriesNoSecret) {
  answer({{"json", QJsonObject{{"status", 0}, {"token", "fb-token-81"}, {"message", "ok"}}}});
  auto form = makeForm();
  ASSERT_TRUE(form->setText("a token in the answer"));
  consoleLines().clear();
  const QtMessageHandler previous = qInstallMessageHandler(&keepConsoleLine);
  form->confirm();
  const bool answered = toastShows("☺Successful");
  qInstallMessageHandler(previous);
  ASSERT_TRUE(answered);
  const QString console = consoleLines().join('\n');
  EXPECT_TRUE(console.contains("feedback answer:")) << console.toStdString();
  EXPECT_FALSE(console.contains("fb-token-81")) << console.toStdString();
}

}  // namespace
}  // namespace veyrun
