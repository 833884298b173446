/*
 * Checks that texts fall back to English and that loading goes through an installed loader.
 * Catalogue and loader are static state of Messages, so each test resets what it installed;
 * otherwise later tests in the process would see it.
 */
#include "app/Messages.h"

#include <map>

#include <gtest/gtest.h>

#include "support/TableLookup.h"

#include "flavors/Flavor.h"
#include "support/TestTimeout.h"

namespace veyrun {
namespace {

using test::TableLookup;

TEST(MessagesTest, answersEnglishUntilACatalogueIsInstalled) {
  EXPECT_EQ(F::company(), "OrvelRobotics");
  // The table holds only this key, so the lookup of "cancel" below must return its English
  // default.
  Messages::install(std::make_shared<TableLookup>(
      std::map<QString, QString>{{"companyOrvel", QStringLiteral("欧维尔机器人")}}));
  EXPECT_EQ(F::company(), QStringLiteral("欧维尔机器人"));
  EXPECT_EQ(Messages::text("cancel", "Cancel"), "Cancel") << "a key the catalogue lacks";
  Messages::install(nullptr);
  EXPECT_EQ(F::company(), "OrvelRobotics");
}

TEST(MessagesTest, loadRunsTheInstalledLoader) {
  test::await(Messages::load(toSupportedLocale("en")));  // nothing installed: completes
  QString loaded;
  Messages::installLoader([&](SupportedLocale locale) -> QCoro::Task<> {
    loaded = locale.languageTag();
    co_return;
  });
  test::await(Messages::load(toSupportedLocale("zh-CN")));
  EXPECT_EQ(loaded, "zh-CN");
  Messages::installLoader({});
}

}  // namespace
}  // namespace veyrun
