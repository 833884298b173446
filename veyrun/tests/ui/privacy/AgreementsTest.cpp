/*
 * Checks which addresses the four agreement pages get from the app's edition, the installed
 * message catalogue and the host setting. The parameterised test covers the English pages of each
 * edition with no catalogue installed; the last test installs one and changes the host. All three
 * inputs are process-wide, so the fixture's destructor puts them back after every test.
 */
#include "ui/privacy/Agreements.h"

#include <map>

#include <gtest/gtest.h>

#include "support/TableLookup.h"

#include "app/Messages.h"
#include "flavors/Flavor.h"

namespace veyrun {
namespace {

using test::TableLookup;

class AgreementsTest : public ::testing::Test {
 protected:
  // Runs even when an assertion ended the test early, so no edition, catalogue or host leaks into
  // the next one.
  ~AgreementsTest() override {
    F::resetForTest();
    Messages::install(nullptr);
    Agreements::setHost(Agreements::defaultHost());
  }
  // Resets first, so a test may switch editions midway, as the last one does.
  static void run(Flavor flavor) {
    F::resetForTest();
    F::setAppFlavor(flavor);
  }
};

// One edition with the address expected for each of its four pages.
struct EditionCase {
  const char* name;
  Flavor flavor;
  const char* privacy;
  const char* user;
  const char* sdk;
  const char* person;
};

class AgreementsEditionTest : public AgreementsTest,
                              public ::testing::WithParamInterface<EditionCase> {};

TEST_P(AgreementsEditionTest, answersTheEnglishPagesOfTheEdition) {
  const EditionCase& row = GetParam();
  run(row.flavor);
  EXPECT_EQ(Agreements::privacyAgreement(), row.privacy);
  EXPECT_EQ(Agreements::userAgreement(), row.user);
  EXPECT_EQ(Agreements::thirdPartySdk(), row.sdk);
  EXPECT_EQ(Agreements::personalInfo(), row.person);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, AgreementsEditionTest,
    ::testing::Values(
        EditionCase{"veyrun", Flavor::VEYRUN,
                    "https://www.orvelrobotics.invalid/private/veyrun_private_en.html",
                    "https://www.orvelrobotics.invalid/private/veyrun_user_en.html",
                    "https://www.orvelrobotics.invalid/private/veyrun_sdk_en.html",
                    "https://www.orvelrobotics.invalid/private/veyrun_person_en.html"},
        EditionCase{"pimra", Flavor::Pimra,
                    "https://www.orvelrobotics.invalid/private/pimra_private_en.html",
                    "https://www.orvelrobotics.invalid/private/pimra_user_en.html",
                    "https://www.orvelrobotics.invalid/private/pimra_sdk_en.html",
                    "https://www.orvelrobotics.invalid/private/pimra_person_en.html"},
        EditionCase{"factory", Flavor::factory, "", "", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AgreementsTest, catalogueGivesThePathOrAFullAddressAndTheHostIsASetting) {
  run(Flavor::VEYRUN);
  // One entry is a path, one a full address, and one belongs to the other edition and must not be
  // picked. The SDK page has no entry and falls back to its English path.
  Messages::install(std::make_shared<TableLookup>(
      std::map<QString, QString>{{"User_Agreement", "/private/veyrun_user.html"},
                                 {"Privacy_Agreement", "https://docs.example.invalid/p.html"},
                                 {"User_Agreement_Pimra", "/private/never.html"}}));
  // The host ends in a slash and the paths begin with one; the joined address must hold just one.
  Agreements::setHost("https://host.example.invalid/");
  EXPECT_EQ(Agreements::userAgreement(), "https://host.example.invalid/private/veyrun_user.html");
  EXPECT_EQ(Agreements::privacyAgreement(), "https://docs.example.invalid/p.html");
  EXPECT_EQ(Agreements::thirdPartySdk(), "https://host.example.invalid/private/veyrun_sdk_en.html");

  // Catalogue and host stay installed, so only the edition differs from the checks above.
  run(Flavor::factory);
  EXPECT_EQ(Agreements::userAgreement(), "") << "the factory edition has no pages in any language";
}

}  // namespace
}  // namespace veyrun
