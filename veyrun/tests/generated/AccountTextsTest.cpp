/*
 * Checks the texts of the account, login and about pages as each language shows them, and the
 * agreement addresses the app opens. A case names a key, a language and its arguments; the
 * language is loaded into both the app's and the module's catalogues and the text is read back by
 * name and compared whole. The agreement tests add the layer above: Agreements reads through
 * Messages, which a CatalogueLookup connects to the same catalogues, and the running flavour
 * decides which entry is read. Loaded language, installed lookup and flavour are shared by the
 * process, so the fixtures put each of them back.
 */
#include <memory>

#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantList>

#include <gtest/gtest.h>

#include "ScopedState.h"
#include "app/Agreements.h"
#include "app/Messages.h"
#include "flavors/Flavor.h"
#include "generated/l10n/S.h"
#include "kavo/generated/l10n/S.h"
#include "support/TestTimeout.h"

namespace veyrun::l10n {
namespace {

// Splits names such as zh_CN into the language zh and the country CN, since the locale takes them
// as separate codes; a name without the zh_ prefix, such as en or it, is passed whole as the
// language.
LocaleId accountLocale(const QString& name) {
  if (!name.startsWith("zh_")) return LocaleId::fromCodes(name);
  return LocaleId::fromCodes("zh", {}, name.mid(3));
}

// Both families are loaded and each load is awaited, so a text read after the call is in the
// language asked for, whichever family it comes from.
void loadAccountLanguage(const QString& name) {
  test::await(S::load(accountLocale(name)));
  test::await(kavo::l10n::S::load(accountLocale(name)));
}

// English is back after a test that loads a language, however the test ends.
class AccountTextsTest : public ::testing::Test {
 protected:
  veyrun_test::Restorer english{[] { loadAccountLanguage("en"); }};
};

// language is compared with the names that the loop in expectAccountCases goes through, and args
// are what the text's placeholders are filled with; an empty list is for a plain text.
struct AccountCase {
  const char* key;
  const char* language;
  QVariantList args;
  const char* expected;
};

// Goes language by language, so each of the four is loaded once however many cases there are, and
// only that language's cases are compared. A case for a language outside this list, for example
// it, would not be reached and so could not fail.
void expectAccountCases(const std::vector<AccountCase>& cases) {
  for (const char* language : {"en", "zh_CN", "zh_HK", "zh_TW"}) {
    loadAccountLanguage(language);
    for (const auto& c : cases) {
      if (QString(c.language) != language) continue;
      const auto text = S::lookupByName(QString(c.key), c.args);
      // Asks only whether there is an entry: an entry with an empty text passes, which the zh_CN
      // case of safeCenterDeleteDialogContent2OtherCompany needs. A missing key ends the whole run
      // of cases, since there would be nothing to dereference below.
      ASSERT_TRUE(text) << c.key << " " << language;
      EXPECT_EQ(*text, QString::fromUtf8(c.expected)) << c.key << " in " << language;
    }
  }
}

TEST_F(AccountTextsTest, quotedTextsStandAsGiven) {
  // Arguments must come out letter for letter, in the place the language gives them: orvel makes
  // 登录orvel账号 in zh_CN and 登入orvel帳號 in zh_TW. The Chinese aboutPageGetVersionNoNewestVersion is
  // given an argument but doesn't show it, whether it is VEYRUN, %1 or empty.
  expectAccountCases({
      {"loginPageSignInTitle", "en", {"OrvelRobotics"}, "Sign in OrvelRobotics"},
      {"loginPageSignInTitle", "zh_CN", {"orvel"}, "登录orvel账号"},
      {"loginPageSignInTitle", "zh_HK", {"orvel"}, "登錄orvel賬號"},
      {"loginPageSignInTitle", "zh_TW", {"orvel"}, "登入orvel帳號"},
      {"loginPageDescription1", "en", {"OrvelRobotics"}, "OrvelRobotics account can authorize"},
      {"loginPageDescription1", "zh_CN", {"orvel"}, "orvel账户可授权"},
      {"loginPageDescription1", "zh_HK", {"orvel"}, "orvel賬戶可授權"},
      {"loginPageDescription1", "zh_TW", {"orvel"}, "orvel帳戶可授權"},
      {"loginPageDescription2", "en", {"X"}, "and sign in to all X products"},
      {"loginPageDescription2", "zh_CN", {"orvel"}, "并登录所有orvel旗下产品"},
      {"loginPageDescription2", "zh_HK", {"orvel"}, "並登錄所有orvel旗下產品"},
      {"loginPageDescription2", "zh_TW", {"orvel"}, "並登入所有orvel旗下產品"},
      {"registerPage", "en", {"X"}, "Sign up X"},
      {"registerPage", "zh_CN", {"orvel"}, "注册orvel账号"},
      {"registerPage", "zh_HK", {"orvel"}, "註冊orvel賬號"},
      {"registerPage", "zh_TW", {"orvel"}, "註冊orvel帳號"},
      {"loginPageSignUpTitle", "zh_TW", {"orvel"}, "註冊orvel帳號"},
      {"myPageAbout", "en", {"VEYRUN工厂版"}, "About VEYRUN工厂版"},
      {"myPageAbout", "zh_CN", {"VEYRUN工厂版"}, "关于 VEYRUN工厂版"},
      {"myPageAbout", "zh_HK", {"VEYRUN"}, "關於 VEYRUN"},
      {"aboutPage", "zh_TW", {"Pimra"}, "關於 Pimra"},
      {"safeCenterDeleteDialogContent2",
       "en",
       {"OrvelRobotics"},
       "You will not be able to receive any push messages from OrvelRobotics;"},
      {"safeCenterDeleteDialogContent2", "zh_CN", {"orvel"}, "将不能收到orvel相关的推送信息；"},
      {"safeCenterDeleteDialogContent2", "zh_HK", {"orvel"}, "將不能收到orvel相關的推送訊息；"},
      {"safeCenterDeleteDialogContent2", "zh_TW", {"orvel"}, "將不能收到orvel相關的推送訊息；"},
      {"dialogAppUpdateToVersion", "en", {"2.1.0"}, "Update to 2.1.0?"},
      {"dialogAppUpdateToVersion", "zh_CN", {"2.1.0"}, "更新至2.1.0版本?"},
      {"dialogAppUpdateToVersion", "zh_HK", {"2.1.0"}, "更新至2.1.0版本?"},
      {"dialogAppUpdateToVersion", "zh_TW", {"2.1.0"}, "更新至2.1.0版本?"},
      {"aboutPageGetVersionNoNewestVersion",
       "zh_CN",
       {"VEYRUN"},
       "未获取APP最新版本，请检查网络并重新进入当前页面。"},
      {"aboutPageGetVersionNoNewestVersion",
       "zh_CN",
       {"%1"},
       "未获取APP最新版本，请检查网络并重新进入当前页面。"},
      {"aboutPageGetVersionNoNewestVersion",
       "zh_HK",
       {"X"},
       "未獲取APP最新版本，請檢查網絡並重新進入當前頁面。"},
      {"aboutPageGetVersionNoNewestVersion",
       "zh_TW",
       {""},
       "未獲取APP最新版本，請檢查網路並重新進入當前頁面。"},
      {"companyOrvel", "en", {}, "OrvelRobotics"},
      {"companyOrvel", "zh_CN", {}, "orvel"},
      {"companyOrvel", "zh_HK", {}, "orvel"},
      {"companyOrvel", "zh_TW", {}, "orvel"},
      {"myPageLogout", "zh_HK", {}, "退出登錄"},
      {"myPageLogout", "zh_TW", {}, "登出"},
      {"loginPageFormNotePasswordWrong", "zh_HK", {}, "密碼需要為6-32字符"},
      {"loginPageFormNotePasswordWrong", "zh_TW", {}, "密碼需要為6-32字元"},
      {"loginPageNext", "en", {}, "next step"},
      {"loginPageNext", "zh_HK", {}, "下一步"},
      {"loginPageNext", "zh_TW", {}, "下壹步"},
      {"exportLog", "zh_CN", {}, "导出Log"},
      {"exportLog", "zh_HK", {}, "導出Log"},
      {"exportLog", "zh_TW", {}, "導出日誌"},
      {"aboutPageGetVersion", "zh_CN", {}, "APP更新"},
      {"appUpgradeTitle", "zh_CN", {}, "APP更新"},
      {"privacyPageThirdPartySdk", "zh_CN", {}, "第三方SDK目录"},
      {"homeMenuKAVO", "en", {}, "KAVO"},
      {"homeMenuKAVO", "zh_CN", {}, "KAVO"},
      {"homeMenuKAVO", "zh_HK", {}, "KAVO"},
      {"homeMenuKAVO", "zh_TW", {}, "KAVO"},
      {"loginPageFormEmail", "zh_CN", {}, "请输入邮箱"},
      {"loginPageFormPhone", "zh_CN", {}, "请输入手机号"},
      {"loginPageFormPassword", "zh_CN", {}, "请输入密码"},
      {"loginPageFormSendCode", "zh_CN", {}, "发送验证码"},
      {"loginPageRegister", "zh_CN", {}, "注册新用户"},
      {"registerPageRegister", "zh_CN", {}, "注册"},
      {"registerPageLoginAccount", "zh_CN", {}, "登录账号"},
      {"updateIgnore", "zh_CN", {}, "忽略此版本"},
      {"dialogAppUpdateCancel", "zh_CN", {}, "忽略"},
      {"validatePage", "zh_CN", {}, "忘记密码"},
      {"passwordPage", "zh_CN", {}, "找回密码"},
      {"passwordPageDescription", "zh_CN", {}, "请输入新密码"},
      {"loginPageForgetPasswordTitle", "zh_CN", {}, "重置密码"},
      {"myPageLanguage", "zh_CN", {}, "语言区域"},
      {"myPageSelectLanguage", "zh_CN", {}, "选择语言"},
      {"myPageDebug", "zh_CN", {}, "调试页面"},
      {"safeCenterDelete", "zh_CN", {}, "永久注销账户"},
      {"safeCenterDeleteDialogTitle", "zh_CN", {}, "永久注销账户"},
      {"aboutPageEnvDev", "zh_CN", {}, "测试环境"},
      {"homeMenuMy", "zh_CN", {}, "我的"},
      {"homeMenuMy", "zh_HK", {}, "用戶"},
      {"homeMenuMy", "zh_TW", {}, "用戶"},
      {"myPage", "zh_CN", {}, "我的"},
      {"myPage", "zh_HK", {}, "我的"},
      {"myPage", "zh_TW", {}, "我的"},
      {"homeMenuMy", "en", {}, "User"},
      {"myPage", "en", {}, "User"},
      // An entry that is empty on purpose: no fallback to the English "us".
      {"safeCenterDeleteDialogContent2OtherCompany", "en", {}, "us"},
      {"safeCenterDeleteDialogContent2OtherCompany", "zh_CN", {}, ""},
      {"safeCenterDeleteDialogContent2OtherCompany", "zh_HK", {}, "我們"},
      {"safeCenterDeleteDialogContent2OtherCompany", "zh_TW", {}, "我們"},
      {"loginPageFormEnterYourCode", "en", {}, "enter your code here"},
      {"passwordPageDescription", "en", {}, "reset your password"},
      {"loginPageForgetPassword", "en", {}, "Forget your password?"},
      {"safeCenterDeleteDialogContent1",
       "en",
       {},
       "The account will be unable to sign in after 30 days;"},
      {"loginPageToastErrorGetUser",
       "en",
       {},
       "Error getting user info. Please sign in and try again."},
      {"aboutPageCurrent", "en", {}, "Current version"},
      {"aboutPageCurrentBuildNumber", "en", {}, "Build number"},
      {"dialogAppUpdateConfirm", "en", {}, "Update"},
      {"updateUpdate", "en", {}, "Update"},
      {"dialogAppUpdateCancel", "en", {}, "Ignore"},
      {"aboutPageGetVersion", "en", {}, "Update"},
  });
}

// English texts that the translated catalogues quote as the English ones, not labels spelled
// from their keys.
TEST_F(AccountTextsTest, englishTextsQuotedByTheTranslationsStandAsGiven) {
  expectAccountCases({
      {"aboutPageEnvLocal", "en", {}, "Local"},
      {"aboutPageEnvProduction", "en", {}, "Production"},
      {"appUpgradeTitle", "en", {}, "App"},
      {"connectInternetOtherApp", "en", {}, "us"},
      {"homeMenuHome", "en", {}, "Home"},
      {"homeMenuKAVO", "en", {}, "KAVO"},
      {"kavoSourceQianxun", "en", {}, "Qianxun"},
      {"loginPage", "en", {}, "Login"},
      {"normal", "en", {}, "Normal"},
      {"safeCenterDeleteDialogContent2OtherCompany", "en", {}, "us"},
      {"settingsNetworkMode", "en", {}, "Mode"},
      {"settingsPageKavoSettingAccount", "en", {}, "Account"},
      {"settingsPageKavoSettingConnectPort", "en", {}, "Port"},
      {"settingsPageKavoSettingConnectServer", "en", {}, "Server"},
      {"settingsPageKavoSettingPassword", "en", {}, "Password"},
  });
}

TEST_F(AccountTextsTest, accountKindSelectsItsCase) {
  // The eight exact cases come first; the loop below adds five kinds in four languages, so 28
  // cases are run in one pass over the languages.
  std::vector<AccountCase> cases{
      {"forgetPagePleaseEnterPhone", "en", {"phone"}, "Please enter your phone number"},
      {"forgetPagePleaseEnterPhone", "en", {"email"}, "Please enter your email account"},
      {"forgetPagePleaseEnterPhone", "zh_CN", {"phone"}, "请输入手机号"},
      {"forgetPagePleaseEnterPhone", "zh_CN", {"email"}, "请输入邮箱"},
      {"forgetPagePleaseEnterPhone", "zh_HK", {"phone"}, "請輸入手機號"},
      {"forgetPagePleaseEnterPhone", "zh_HK", {"email"}, "請輸入郵箱"},
      {"forgetPagePleaseEnterPhone", "zh_TW", {"phone"}, "請輸入手機號碼"},
      {"forgetPagePleaseEnterPhone", "zh_TW", {"email"}, "請輸入信箱"},
  };
  // Anything but the two exact kinds is "other".
  for (const char* kind : {"other", "", "PHONE", "phone ", "%1"}) {
    // PHONE and phone with a trailing blank count as other, so the kind is compared exactly,
    // without folding case or trimming.
    cases.push_back({"forgetPagePleaseEnterPhone", "en", {kind}, "Please enter your account"});
    cases.push_back({"forgetPagePleaseEnterPhone", "zh_CN", {kind}, "请输入账号"});
    cases.push_back({"forgetPagePleaseEnterPhone", "zh_HK", {kind}, "請輸入賬號"});
    cases.push_back({"forgetPagePleaseEnterPhone", "zh_TW", {kind}, "請輸入帳號"});
  }
  expectAccountCases(cases);
}

TEST_F(AccountTextsTest, appTitleGoesInOnceAsGiven) {
  loadAccountLanguage("zh_CN");
  for (const char* title : {"%1", "{2}", "<b>x</b>", "a\nb", ""}) {
    // The title is joined on unchanged, so %1 and {2} aren't taken for placeholders and the line
    // break stays; an empty title leaves the prefix with its blank at the end.
    EXPECT_EQ(S().myPageAbout(QString::fromUtf8(title)),
              QString::fromUtf8("关于 ") + QString::fromUtf8(title))
        << title;
  }
}

// The real catalogues behind the shell's edition table, as the message seam wires them.
class CatalogueLookup : public veyrun::MessageLookup {
 public:
  // Both forms of find go straight to the catalogue look-up by name, so a key without an entry
  // gives none and the caller decides what to show then.
  [[nodiscard]] std::optional<QString> find(const QString& key) const override {
    return S::lookupByName(key);
  }
  [[nodiscard]] std::optional<QString> find(const QString& key,
                                            const QVariantList& args) const override {
    return S::lookupByName(key, args);
  }
};

class AgreementAddressTest : public AccountTextsTest {
 protected:
  // The base fixture is complete before this body runs. The lookup is installed for the whole
  // test, so Agreements reads the catalogues of whichever language the test loads later.
  AgreementAddressTest() { veyrun::Messages::install(std::make_shared<CatalogueLookup>()); }
  // Flavour and lookup are put back here; only after this body are the base's members destroyed,
  // which brings English back.
  ~AgreementAddressTest() override {
    F::resetForTest();
    veyrun::Messages::install(nullptr);
  }
  // Resets before setting, as each use of F in these tests does, because the edition test below
  // switches the flavour three times in every pass.
  static void run(Flavor flavor) {
    F::resetForTest();
    F::setAppFlavor(flavor);
  }
  // Takes the address apart instead of comparing it whole, so the host can come from the build's
  // configuration. An address that doesn't parse ends the check at once; the other parts are
  // compared one by one, so a single run shows all that differ.
  static void expectPage(const QString& address, const QString& path) {
    const QUrl url(address);
    ASSERT_TRUE(url.isValid()) << address.toStdString();
    EXPECT_EQ(url.scheme(), "https") << address.toStdString();
    EXPECT_EQ(url.host(), QString(VEYRUN_TEST_AGREEMENT_HOST)) << address.toStdString();
    EXPECT_EQ(url.path(), path) << address.toStdString();
    EXPECT_TRUE(url.query().isEmpty() && url.fragment().isEmpty()) << address.toStdString();
  }
};

TEST_F(AgreementAddressTest, everyCatalogueAddressIsHttpsOnTheConfiguredHost) {
  // The three lists run in step: entry i of either path list belongs to keys[i], as keys[3],
  // Privacy_Agreement_Pimra, goes with pimra_private_en.html. A key added here needs a path at the
  // same place in both lists.
  const char* const keys[] = {
      "Personal_Info",   "Personal_Info_Pimra",   "Privacy_Agreement", "Privacy_Agreement_Pimra",
      "Third_Party_SDK", "Third_Party_SDK_Pimra", "User_Agreement",    "User_Agreement_Pimra"};
  // The Pimra entries name the English pages here as well, so only the four VEYRUN entries differ
  // between the two lists.
  const char* const chinesePaths[] = {
      "/private/veyrun_person.html",  "/private/pimra_person_en.html",
      "/private/veyrun_private.html", "/private/pimra_private_en.html",
      "/private/veyrun_sdk.html",     "/private/pimra_sdk_en.html",
      "/private/veyrun_user.html",    "/private/pimra_user_en.html"};
  const char* const englishPaths[] = {
      "/private/veyrun_person_en.html",  "/private/pimra_person_en.html",
      "/private/veyrun_private_en.html", "/private/pimra_private_en.html",
      "/private/veyrun_sdk_en.html",     "/private/pimra_sdk_en.html",
      "/private/veyrun_user_en.html",    "/private/pimra_user_en.html"};
  // The Italian, French and Spanish catalogues open the English pages.
  for (const char* language : {"en", "zh_CN", "zh_HK", "zh_TW", "it", "fr", "es"}) {
    loadAccountLanguage(language);
    for (size_t i = 0; i < std::size(keys); ++i) {
      SCOPED_TRACE(std::string(keys[i]) + " in " + language);
      const auto text = S::lookupByName(keys[i]);
      ASSERT_TRUE(text);
      expectPage(*text, QString(language).startsWith("zh") ? chinesePaths[i] : englishPaths[i]);
    }
  }
}

TEST_F(AgreementAddressTest, editionTableOpensTheChinesePagesInAChineseLocale) {
  for (const char* language : {"zh_CN", "zh_TW"}) {
    SCOPED_TRACE(language);
    loadAccountLanguage(language);
    run(Flavor::VEYRUN);
    // Two settings decide each address: the running flavour picks the catalogue entry and the
    // loaded language picks the text in it.
    expectPage(Agreements::personalInfo(), "/private/veyrun_person.html");
    expectPage(Agreements::privacyAgreement(), "/private/veyrun_private.html");
    expectPage(Agreements::thirdPartySdk(), "/private/veyrun_sdk.html");
    expectPage(Agreements::userAgreement(), "/private/veyrun_user.html");
    run(Flavor::Pimra);
    expectPage(Agreements::personalInfo(), "/private/pimra_person_en.html");
    expectPage(Agreements::userAgreement(), "/private/pimra_user_en.html");
    run(Flavor::factory);
    // The factory edition opens no agreement pages; an empty address stands for that.
    EXPECT_EQ(Agreements::personalInfo(), "");
    EXPECT_EQ(Agreements::privacyAgreement(), "");
    EXPECT_EQ(Agreements::thirdPartySdk(), "");
    EXPECT_EQ(Agreements::userAgreement(), "");
  }
}

}  // namespace
}  // namespace veyrun::l10n
