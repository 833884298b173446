/*
 * Checks which agreement addresses are answered for an edition of the app, with and without a text
 * catalogue. The edition, the catalogue and the Global are process-wide, so the fixture installs
 * or resets them around each test. The parameterized suite runs without a catalogue and expects
 * the English pages. The last test adds a catalogue and then changes the host preference, so its
 * expectations depend on the order of its statements.
 */
#include "app/Agreements.h"

#include <map>

#include <gtest/gtest.h>

#include "support/TableLookup.h"
#include "support/TestGlobal.h"

#include "app/Global.h"
#include "app/Messages.h"
#include "flavors/Flavor.h"

namespace veyrun {
namespace {

using test::TableLookup;

class AgreementsTest : public ::testing::Test {
 protected:
  AgreementsTest() {
    Global::install(std::make_unique<Global>(test::globalDeps(folders, secrets)));
  }
  // The edition and catalogue set by a test would otherwise carry over into the next one in the
  // same process.
  ~AgreementsTest() override {
    F::resetForTest();
    Messages::install(nullptr);
    Global::install(nullptr);
  }
  // Resets before setting, so a test may change edition midway, as the catalogue test does when it
  // goes from VEYRUN to factory.
  static void run(Flavor flavor) {
    F::resetForTest();
    F::setAppFlavor(flavor);
  }

  test::TempFolders folders;
  std::map<QString, QString> secrets;
};

// One row per edition, with the four expected addresses. The name becomes the suffix of the
// generated test's name, so it must be unique and made of letters, digits or underscores.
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

// No catalogue is installed here, so the addresses come from the built-in English fallback; the
// factory row expects empty strings.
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
    ::testing::Values(EditionCase{"veyrun", Flavor::VEYRUN,
                                  "https://www.orvelrobotics.com/private/veyrun_private_en.html",
                                  "https://www.orvelrobotics.com/private/veyrun_user_en.html",
                                  "https://www.orvelrobotics.com/private/veyrun_sdk_en.html",
                                  "https://www.orvelrobotics.com/private/veyrun_person_en.html"},
                      EditionCase{"pimra", Flavor::Pimra,
                                  "https://www.orvelrobotics.com/private/pimra_private_en.html",
                                  "https://www.orvelrobotics.com/private/pimra_user_en.html",
                                  "https://www.orvelrobotics.com/private/pimra_sdk_en.html",
                                  "https://www.orvelrobotics.com/private/pimra_person_en.html"},
                      EditionCase{"factory", Flavor::factory, "", "", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AgreementsTest, catalogueGivesThePathOrAFullAddressAndTheHostIsAPreference) {
  run(Flavor::VEYRUN);
  // The entries cover a bare path, an address on a foreign host, and an address on the default
  // host with a query. The Pimra key must not be picked while the edition is VEYRUN, and the SDK
  // page has no entry at all.
  Messages::install(std::make_shared<TableLookup>(std::map<QString, QString>{
      {"User_Agreement", "/private/veyrun_user.html"},
      {"Privacy_Agreement", "https://docs.example.invalid/p.html"},
      {"Personal_Info", "https://www.orvelrobotics.com/private/veyrun_person.html?v=2"},
      {"User_Agreement_Pimra", "/private/never.html"}}));
  EXPECT_EQ(Agreements::hostPreference().defaultText(), "https://www.orvelrobotics.com");
  EXPECT_EQ(Agreements::userAgreement(), "https://www.orvelrobotics.com/private/veyrun_user.html");
  // The trailing slash is deliberate: joined with "/private/veyrun_user.html" the result must hold
  // a single slash after the port.
  Global::instance().prefs().setText("Agreements.host", "http://127.0.0.1:9/");
  EXPECT_EQ(Agreements::userAgreement(), "http://127.0.0.1:9/private/veyrun_user.html");
  // An address on another host stands; one on the maker's host moves to the preference's.
  EXPECT_EQ(Agreements::privacyAgreement(), "https://docs.example.invalid/p.html");
  // Only the host part is exchanged; the path and the query "?v=2" stay as the catalogue gave
  // them.
  EXPECT_EQ(Agreements::personalInfo(), "http://127.0.0.1:9/private/veyrun_person.html?v=2");
  // With no catalogue entry the English page is the fallback, and it follows the host preference
  // as well.
  EXPECT_EQ(Agreements::thirdPartySdk(), "http://127.0.0.1:9/private/veyrun_sdk_en.html");

  // The catalogue still holds a User_Agreement entry at this point, so the empty answer shows that
  // the edition decides before the catalogue does.
  run(Flavor::factory);
  EXPECT_EQ(Agreements::userAgreement(), "") << "the factory edition has no pages in any language";
}

}  // namespace
}  // namespace veyrun
