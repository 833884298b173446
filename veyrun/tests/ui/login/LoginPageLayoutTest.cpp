/*
 * Checks the rules behind the account forms: field validation, the national part of a phone
 * number, what a mode switch clears, and the country the phone input starts on. The validators and
 * the number helper are static and run without any state. The mode tests drive one layout object
 * through a sequence of calls, and the starting country is read from a Global built afresh for
 * each case.
 */
#include "ui/login/LoginPageLayout.h"

#include <map>
#include <optional>

#include <gtest/gtest.h>

#include "app/Global.h"
#include "support/TestGlobal.h"

namespace veyrun {
namespace {

// Turns "no error" into a visible word, so passing and failing rows can be compared as plain
// strings.
QString shown(const std::optional<QString>& error) {
  return error.value_or(QStringLiteral("valid"));
}

TEST(LoginPageLayoutTest, theFormValidators) {
  struct Case {
    const char* name;
    // Both validators share this signature, so one table can drive them.
    std::optional<QString> (*check)(const QString&);
    QString text;
    QString expected;
  };
  const QString invalid = "The email address is invalid";
  const QString tooShortOrLong = "The password should be 6 to 32 characters";
  // Surrounding blanks do not count: three blanks are an empty address, and "  abcde  " has nine
  // characters but is judged as five, one below the minimum. The rows for 6, 32 and 33 pin both
  // ends of the allowed length. A top label of four letters passes and one of five does not.
  const Case cases[] = {
      {"two-letter top label", &LoginPageLayout::validateEmail, "a.b@host.cn", "valid"},
      {"four-letter top label", &LoginPageLayout::validateEmail, "a_b@x-y.info", "valid"},
      {"no dot after the at sign", &LoginPageLayout::validateEmail, "a@localhost", invalid},
      {"five-letter top label", &LoginPageLayout::validateEmail, "a@host.store", invalid},
      {"blank in the address", &LoginPageLayout::validateEmail, "a b@host.cn", invalid},
      {"blanks only", &LoginPageLayout::validateEmail, "   ", "The email can't be empty"},
      {"empty password", &LoginPageLayout::validatePwd, "  ", "The password can't be empty"},
      {"five inside blanks", &LoginPageLayout::validatePwd, "  abcde  ", tooShortOrLong},
      {"six", &LoginPageLayout::validatePwd, "abcdef", "valid"},
      {"32", &LoginPageLayout::validatePwd, QString(32, 'x'), "valid"},
      {"33", &LoginPageLayout::validatePwd, QString(33, 'x'), tooShortOrLong},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shown(c.check(c.text)), c.expected) << c.name;
  }
  // The two texts match, yet the length rule still applies to them.
  EXPECT_EQ(shown(LoginPageLayout::validateConfirmPassword("abcde", "abcde")), tooShortOrLong);
  EXPECT_EQ(shown(LoginPageLayout::validateConfirmPassword("abcdef", "abcdeg")),
            "The passwords should be the same");
  EXPECT_EQ(shown(LoginPageLayout::validateConfirmPassword("abcdef", "abcdef")), "valid");
}

// "+8613812345678" without its dial code "+86" leaves "13812345678". A missing phone number and
// one without digits both give an empty string.
TEST(LoginPageLayoutTest, theNationalNumberFollowsTheDialCode) {
  EXPECT_EQ(LoginPageLayout::getActualPhoneNumber(PhoneNumber("+8613812345678", "+86", "CN")),
            "13812345678");
  EXPECT_EQ(LoginPageLayout::getActualPhoneNumber(std::nullopt), "");
  EXPECT_EQ(LoginPageLayout::getActualPhoneNumber(PhoneNumber(std::nullopt, "+86", "CN")), "");
}

// A switch clears the field of the mode being left: "138" goes on the way to e-mail, while "139",
// set during e-mail mode, survives the way back.
TEST(LoginPageLayoutTest, switchingModesClearsTheOtherField) {
  LoginPageLayout layout;
  EXPECT_TRUE(layout.isByPhone());
  layout.setPhoneText("138");
  layout.setIsByPhone(false);
  EXPECT_EQ(layout.phoneText(), "");
  layout.setEmailText("a@b.cd");
  layout.setPhoneText("139");
  layout.setIsByPhone(true);
  EXPECT_EQ(layout.emailText(), "");
  EXPECT_EQ(layout.phoneText(), "139");
  layout.setScreen(true);
  EXPECT_EQ(layout.fontSize(), 17);
  layout.setScreen(false);
  EXPECT_EQ(layout.fontSize(), 15);
}

// A stored "+49" wins over an English locale and gives DE. Without one the language decides, not
// the region: zh with TW starts on CN. No locale at all falls back to US.
TEST(LoginPageLayoutTest, thePhoneInputStartsOnTheStoredDialCodeElseByLanguage) {
  struct Case {
    const char* name;
    std::optional<QString> dialCode;
    std::optional<SupportedLocale> locale;
    QString iso;
    QString dial;
  };
  const Case cases[] = {
      {"stored German user", "+49", SupportedLocale{"en", "US"}, "DE", "+49"},
      {"Chinese", std::nullopt, SupportedLocale{"zh", "TW"}, "CN", "+86"},
      {"English", std::nullopt, SupportedLocale{"en", "US"}, "US", "+1"},
      {"no locale", std::nullopt, std::nullopt, "US", "+1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // New folders and secrets for each case keep a user stored by one row out of the next. Both
    // are declared before Global and so outlive it.
    test::TempFolders folders;
    std::map<QString, QString> secrets;
    Global global(test::globalDeps(folders, secrets));
    if (c.locale) global.setLocale(*c.locale);
    if (c.dialCode) {
      global.setUser(User{.id = "1",
                          .phone = "1512345678",
                          .token = std::nullopt,
                          .nickname = std::nullopt,
                          .permission = std::nullopt,
                          .dialCode = c.dialCode,
                          .email = std::nullopt});
    }
    LoginPageLayout layout;
    const PhoneNumber start = layout.currentPhoneNumber(global);
    EXPECT_EQ(start.isoCode(), c.iso);
    EXPECT_EQ(start.dialCode(), c.dial);
  }
}

}  // namespace
}  // namespace veyrun
