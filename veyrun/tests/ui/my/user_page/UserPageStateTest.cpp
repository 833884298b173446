#include "ui/my/user_page/UserPageState.h"

#include "app/AppController.h"
#include "generated/runtime/MessageRegistry.h"
#include "route/ControllerRegistry.h"
#include "ui/login/AccountScreenFixture.h"
#include "ui/my/user_page/UserPageController.h"
#include "utils/EventBusUtils.h"
#include "utils/Events.h"

namespace veyrun {
namespace {

using namespace std::chrono_literals;

// Counts the language changes posted on the app's event bus; registered once for the run, as
// the bus wants.
struct LanguageChanges final : Receiver {
  void handleEvent(const BaseEvent& event) override {
    if (dynamic_cast<const LanguageChangeEvent*>(&event)) ++count;
  }
  int count = 0;
  static LanguageChanges& instance() {
    static LanguageChanges changes;
    static const bool registered = [] {
      EventBusUtils::getInstance();
      EventBusUtils::registerReceiver(&changes);
      return true;
    }();
    (void)registered;
    return changes;
  }
};

User phoneUser(QString phone, std::optional<QString> dialCode, std::optional<QString> email) {
  return User{.id = "7",
              .phone = std::move(phone),
              .token = QString("user-token-7"),
              .nickname = QString("Lei"),
              .permission = std::nullopt,
              .dialCode = std::move(dialCode),
              .email = std::move(email)};
}

class UserPageStateTest : public test::AccountScreenFixture {
 protected:
  void SetUp() override {
    AccountScreenFixture::SetUp();
    for (const char* name : {"/my", "/safeCenter", "/privacy", "/about"}) {
      Routes::registerPage(name, {QUrl(QStringLiteral("qrc:/page.qml")), {}});
    }
    navigator.pop();
    navigator.pushNamed("/my");
    app = std::make_unique<AppController>(Global::instance());
  }
  std::unique_ptr<UserPageState> makePage() {
    return std::make_unique<UserPageState>(UserPageState::Deps{
        .navigator = navigator,
        .dialogs = dialogs,
        .global = Global::instance(),
        .registry = registry,
        .app = *app,
        .settings = {.feedbackPageUrl = "http://127.0.0.1:9/feedback-page"},
        .openFeedbackForm = [this] { ++formsOpened; },
        .watchDevice = [this](QObject&) { ++watchers; },
    });
  }
  static void signIn(const User& user, bool withToken = true) {
    Global& global = Global::instance();
    if (withToken) QCoro::waitFor(global.setToken(QString("cloud-token-7")));
    global.setUser(user);
    QCoro::waitFor(global.saveUser());
  }
  static UserPageController& userOf(UserPageState& page) {
    return *qobject_cast<UserPageController*>(page.user());
  }
  bool logHas(const QString& text) {
    return test::waitUntil([&] { return appLog().contains(text); }, test::longWait);
  }

  ControllerRegistry registry;
  std::unique_ptr<AppController> app;
  int formsOpened = 0;
  int watchers = 0;
};

// Phone numbers of every length are masked without failing; e-mail accounts show as they are.
TEST(UserPageControllerMask, phoneNumbersAreMaskedAndAddressesShownAsTheyAre) {
  struct Case {
    AccountType type;
    const char* phone;
    const char* email;
    const char* shown;
  };
  const Case cases[] = {
      {AccountType::phone, "", nullptr, "**"},
      {AccountType::phone, "1", nullptr, "**"},
      {AccountType::phone, "12", nullptr, "12**"},
      {AccountType::phone, "12345678", nullptr, "12**"},
      {AccountType::phone, "123456789", nullptr, "123****89"},
      {AccountType::phone, "13800138000", nullptr, "138****8000"},
      {AccountType::email, "", "li@example.cn", "li@example.cn"},
      {AccountType::email, "", nullptr, ""},
  };
  for (const Case& item : cases) {
    SCOPED_TRACE(std::string(item.phone) + "/" + (item.email ? item.email : "-"));
    const User user = phoneUser(item.phone, std::nullopt,
                                item.email ? std::optional<QString>(item.email) : std::nullopt);
    EXPECT_EQ(UserPageController::maskedAccount(item.type, user), item.shown);
  }
  EXPECT_EQ(UserPageController::maskedAccount(AccountType::phone, std::nullopt), "");
}

// A user without a stored token counts as signed out; a sign-in and a sign-out anywhere in the
// app update the page, and each evaluation leaves its record.
TEST_F(UserPageStateTest, theLoginStateFollowsTheAppsLoginEvents) {
  signIn(phoneUser("13800138000", QString("+86"), std::nullopt), false);
  auto page = makePage();
  EXPECT_EQ(watchers, 1);
  EXPECT_NE(registry.find(UserPageController::registryName), nullptr);
  EXPECT_FALSE(userOf(*page).loggedIn());
  EXPECT_FALSE(page->safeCenterEnabled());
  EXPECT_FALSE(page->showLogout());
  ASSERT_TRUE(logHas("MyPage::initPage 用户未登录"));
  page->openSafeCenter();
  EXPECT_EQ(routeNames(), QStringList({"/", "/my"}));

  signIn(phoneUser("13800138000", QString("+86"), std::nullopt));
  ASSERT_TRUE(test::waitUntil([&] { return page->safeCenterEnabled(); }, test::longWait));
  EXPECT_TRUE(page->showLogout());
  EXPECT_EQ(userOf(*page).nickname(), "Lei");
  EXPECT_EQ(userOf(*page).account(), "138****8000");
  ASSERT_TRUE(logHas("MyPage::initPage 用户已登陆, 13800138000"));
  page->openSafeCenter();
  EXPECT_EQ(routeNames().back(), "/safeCenter");

  QCoro::waitFor(Global::instance().logOut());
  ASSERT_TRUE(test::waitUntil([&] { return !page->safeCenterEnabled(); }, test::longWait));
  EXPECT_EQ(userOf(*page).account(), "");

  // Closing the page takes its controller out of the registry, and its subscription with it.
  page.reset();
  EXPECT_EQ(registry.find(UserPageController::registryName), nullptr);
  EXPECT_FALSE(registry.isRegistered(UserPageController::registryName));
}

// Signing out hands the account and dial code to the sign-in screen ("+86" for a user without
// one, the address for an e-mail account) after the stored user and token are gone.
TEST_F(UserPageStateTest, signingOutOpensTheSignInScreenWithTheAccount) {
  struct Case {
    User user;
    QVariantMap argument;
  };
  User emailUser = phoneUser("", std::nullopt, QString("li@example.cn"));
  const Case cases[] = {
      {phoneUser("13800138000", std::nullopt, std::nullopt),
       {{"dialCode", "+86"}, {"accountType", "AccountType.phone"}, {"account", "13800138000"}}},
      {phoneUser("7400123456", QString("+44"), QString("gb@example.cn")),
       {{"dialCode", "+44"}, {"accountType", "AccountType.phone"}, {"account", "7400123456"}}},
      {emailUser,
       {{"dialCode", "+86"}, {"accountType", "AccountType.email"}, {"account", "li@example.cn"}}},
  };
  for (const Case& item : cases) {
    SCOPED_TRACE(item.argument.value("account").toString().toStdString());
    signIn(item.user);
    ASSERT_EQ(secrets.count("airPortToken"), 1u);
    auto page = makePage();
    ASSERT_TRUE(test::waitUntil([&] { return page->showLogout(); }, test::longWait));
    page->logout();
    ASSERT_TRUE(test::waitUntil([&] { return routeNames().back() == "/login"; }, test::longWait));
    EXPECT_EQ(navigator.routes().back().argument.toMap(), item.argument);
    EXPECT_FALSE(Global::instance().user().has_value());
    EXPECT_EQ(secrets.count("airPortToken"), 0u);
    EXPECT_EQ(secrets.count("userData"), 0u);
    navigator.pop();
  }
  EXPECT_TRUE(logHas("Global::pressLogout 点击退出登录"));
}

// The language dialog lists the 13 languages in their own names; a choice posts the change,
// sets the app's locale and leaves the dialog open; the language shown already changes nothing.
// A Chinese page opens the outside feedback page, any other the form.
TEST_F(UserPageStateTest, theLanguageChoiceSwitchesTheAppAndTheFeedbackEntry) {
  LanguageChanges& changes = LanguageChanges::instance();
  Global::instance().setLocale(SupportedLocale{"en", ""});
  app = std::make_unique<AppController>(Global::instance());
  auto page = makePage();
  EXPECT_EQ(page->localeTag(), "en");
  page->openFeedback();
  EXPECT_EQ(formsOpened, 1);

  page->openLanguage();
  ASSERT_TRUE(layer.shown.has_value());
  BaseDialog* dialog = layer.shown->dialog;
  EXPECT_EQ(dialog->title(), "Language");
  EXPECT_FALSE(dialog->showConfirm());
  EXPECT_FALSE(dialog->showCancel());
  auto* choice = qobject_cast<LanguageChoice*>(dialog->contentModel());
  ASSERT_NE(choice, nullptr);
  const auto& entries = supportedLocale();
  ASSERT_EQ(choice->names().size(), 13);
  int english = -1;
  int chinese = -1;
  for (int i = 0; i < 13; ++i) {
    EXPECT_EQ(choice->names()[i], entries[static_cast<size_t>(i)].name);
    const QString tag = entries[static_cast<size_t>(i)].locale.languageTag();
    if (tag == "en") english = i;
    if (tag == "zh-CN") chinese = i;
  }
  ASSERT_GE(chinese, 0);
  EXPECT_EQ(choice->checked(), english);

  const int before = changes.count;
  choice->choose(chinese);
  EXPECT_EQ(choice->checked(), chinese);
  EXPECT_EQ(page->localeTag(), "zh-CN");
  EXPECT_EQ(app->localeName(), "zh_CN");
  EXPECT_EQ(Global::instance().locale(), (SupportedLocale{"zh", "CN"}));
  ASSERT_TRUE(test::waitUntil([&] { return changes.count == before + 1; }, test::longWait));
  EXPECT_FALSE(dialog->isClosing());
  choice->choose(chinese);
  choice->choose(99);
  test::waitUntil([] { return false; }, 100ms);
  EXPECT_EQ(changes.count, before + 1);

  page->openFeedback();
  EXPECT_EQ(formsOpened, 1);
  EXPECT_EQ(routeNames().back(), "/showWebView");
  EXPECT_EQ(navigator.routes().back().argument.toMap(),
            (QVariantMap{{"url", "http://127.0.0.1:9/feedback-page"}, {"title", "Feedback"}}));

  // A page that goes with its dialog open closes the dialog, whose list would outlive it.
  page.reset();
  EXPECT_TRUE(dialog->isClosing());
}

// Without a stored locale the page takes the catalogues' current language.
TEST_F(UserPageStateTest, withoutAStoredLocaleThePageTakesTheCataloguesLanguage) {
  ASSERT_FALSE(Global::instance().locale().has_value());
  auto page = makePage();
  const QString current = l10n::MessageRegistry::instance().currentName();
  EXPECT_EQ(page->localeTag(), QString(current).replace('_', '-'));
}

// "About" names the edition with the version and build number; the debug row shows only in the
// development environment.
TEST_F(UserPageStateTest, theAboutAndDebugRows) {
  auto page = makePage();
  EXPECT_EQ(page->aboutLabel(), "About VEYRUN");
  const PackageInfo& package = Global::instance().packageInfo();
  EXPECT_EQ(page->versionText(), package.version + "." + package.buildNumber);
  EXPECT_TRUE(page->showDebug());
  page->openAbout();
  EXPECT_EQ(routeNames().back(), "/about");
  page.reset();

  GlobalDeps deps = test::globalDeps(folders, secrets);
  deps.settings.hosts.prodHost = cloud.host();
  deps.prefs->setText("localEnv", "prod");
  auto production = std::make_unique<Global>(std::move(deps));
  production->loadEnv();
  Global::install(std::move(production));
  app = std::make_unique<AppController>(Global::instance());
  auto prodPage = makePage();
  EXPECT_FALSE(prodPage->showDebug());
  const size_t routes = navigator.routes().size();
  prodPage->openDebug();
  EXPECT_EQ(navigator.routes().size(), routes);
}

}  // namespace
}  // namespace veyrun
