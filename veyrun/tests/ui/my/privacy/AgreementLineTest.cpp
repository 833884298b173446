/*
 * Checks where the agreement links and the rows of the privacy page lead, by recording what
 * reaches a real navigator without loading any QML. The fixture picks the edition, registers the
 * one route that all the links open and attaches the recorder. Each test then opens links or rows
 * and compares the address and title in the pushed argument with those of Agreements, which depend
 * on the edition.
 */
#include "ui/my/privacy/AgreementLine.h"

#include <gtest/gtest.h>

#include "app/Agreements.h"
#include "flavors/Flavor.h"
#include "route/Navigator.h"
#include "route/Routes.h"
#include "ui/my/privacy/PrivacyController.h"

namespace veyrun {
namespace {

// Which page the navigator was asked for, and with what.
struct PushedPages : NavigatorObserver {
  // Keeps a copy, so the record stays valid whatever the navigator does with its own routes later.
  void didPush(const Route& route, const Route*) override { pushed.push_back(route); }
  void didPop(const Route&, const Route*) override {}
  std::vector<Route> pushed;
};

// The edition and the route table are shared by the whole process, so they are put back after each
// test.
class AgreementLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    F::resetForTest();
    F::setAppFlavor(Flavor::VEYRUN);
    Routes::registerPage("/showWebView", {QUrl("qrc:/web.qml"), {}});
    navigator.addObserver(&pages);
  }
  // The recorder is declared after the navigator and is destroyed first, so it must be detached
  // here or the navigator would keep a pointer to a dead observer.
  void TearDown() override {
    navigator.removeObserver(&pages);
    Routes::clearRegistrations();
    F::resetForTest();
  }

  Navigator navigator;
  PushedPages pages;
};

// The function given to the line picks the separator: true puts "、" after the first link, false a
// space. The last link has none.
TEST_F(AgreementLineTest, theLinksAreSeparatedAsTheLanguageWritesLists) {
  const AgreementLine chinese(navigator, [] { return true; });
  const AgreementLine other(navigator, [] { return false; });
  EXPECT_EQ(chinese.userAgreementText(), "《User Agreement》、");
  EXPECT_EQ(other.userAgreementText(), "《User Agreement》 ");
  EXPECT_EQ(other.privacyAgreementText(), "《Privacy Agreement》");
  EXPECT_EQ(other.leadText(), "I have read and agree to");
}

TEST_F(AgreementLineTest, aLinkOpensItsDocumentOnTheWebPageScreen) {
  AgreementLine line(navigator, [] { return false; });
  line.openUserAgreement();
  line.openPrivacyAgreement();
  ASSERT_EQ(pages.pushed.size(), 2u);
  EXPECT_EQ(pages.pushed[0].name, "/showWebView");
  EXPECT_EQ(pages.pushed[0].argument.toMap(),
            (QVariantMap{{"url", Agreements::userAgreement()}, {"title", "User Agreement"}}));
  EXPECT_EQ(pages.pushed[1].argument.toMap(),
            (QVariantMap{{"url", Agreements::privacyAgreement()}, {"title", "Privacy Agreement"}}));
}

TEST_F(AgreementLineTest, thePrivacyRowsOpenTheirDocuments) {
  PrivacyController privacy(navigator);
  EXPECT_EQ(privacy.title(), "Permissions and Privacy");
  const QStringList labels{"Personal Information Collection List", "Third-party SDK",
                           "User Agreement", "Privacy Agreement"};
  EXPECT_EQ(privacy.labels(), labels);
  const QStringList urls{Agreements::personalInfo(), Agreements::thirdPartySdk(),
                         Agreements::userAgreement(), Agreements::privacyAgreement()};
  for (int row = 0; row < 4; ++row) privacy.open(row);
  // The rows run from 0 to 3, so 4 is one past the end and pushes nothing: the count below stays
  // at 4.
  privacy.open(4);
  ASSERT_EQ(pages.pushed.size(), 4u);
  for (int row = 0; row < 4; ++row) {
    EXPECT_EQ(pages.pushed[row].argument.toMap(),
              (QVariantMap{{"url", urls[row]}, {"title", labels[row]}}))
        << row;
  }
}

// Every push overwrites the captured map, so the last check sees only the properties of the second
// push, where the key is missing altogether.
TEST_F(AgreementLineTest, theWebPageScreenGetsItsArgumentAsAProperty) {
  QVariantMap given;
  QObject::connect(&navigator, &Navigator::pushed,
                   [&](const QUrl&, const QVariantMap& properties) { given = properties; });
  AgreementLine line(navigator, [] { return false; });
  line.openUserAgreement();
  EXPECT_EQ(given.value("routeArgument").toMap().value("title"), "User Agreement");
  // A push without argument hands the page nothing extra.
  navigator.pushNamed("/showWebView");
  EXPECT_FALSE(given.contains("routeArgument"));
}

TEST_F(AgreementLineTest, theFactoryEditionOpensEmptyAddresses) {
  // SetUp has already chosen an edition, so it is reset before another is set. Row 3 still opens
  // its page and keeps its title; only the address is empty.
  F::resetForTest();
  F::setAppFlavor(Flavor::factory);
  PrivacyController privacy(navigator);
  privacy.open(3);
  ASSERT_EQ(pages.pushed.size(), 1u);
  EXPECT_EQ(pages.pushed[0].argument.toMap().value("url"), QString());
  EXPECT_EQ(pages.pushed[0].argument.toMap().value("title"), "Privacy Agreement");
}

}  // namespace
}  // namespace veyrun
