// The phone-number input's controller with libphonenumber itself, and with a scripted service
// for failures, answers without content, held and reordered answers and a removed control.

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <memory>

#include "FakePhoneNumberService.h"
#include "support/TestTimeout.h"
#include "widgets/intl_input_phone_number/src/providers/CountryProvider.h"
#include "widgets/intl_input_phone_number/src/widgets/InputWidgetState.h"

namespace veyrun {
namespace {

using test::FakePhoneNumberService;

// One numberChanged signal together with the verdict that follows it; valid stays false until
// numberValidated fills it in.
struct Report {
  PhoneNumber number;
  bool valid = false;
};

// One control and what its owner heard.
struct InputHarness {
  // The signals are connected after the control has been built, so anything emitted inside its
  // constructor would not be heard. The lambdas capture this, so a harness has to stay where it
  // was created.
  explicit InputHarness(PhoneInputSettings settings,
                        PhoneNumberUtil util = PhoneNumberUtil::withLibPhoneNumber())
      : state(std::make_unique<InputWidgetState>(std::move(settings), std::move(util))) {
    QObject::connect(state.get(), &InputWidgetState::numberChanged,
                     [this](const PhoneNumber& number) {
                       heard.push_back({number, false});
                     });
    QObject::connect(state.get(), &InputWidgetState::numberValidated, [this](bool valid) {
      ASSERT_FALSE(heard.empty());  // always right after numberChanged
      heard.back().valid = valid;
      // Counts completed pairs of signals, so a test that waits on it finds both the number and
      // the verdict in the last report.
      ++validations;
    });
  }

  // Appends to whatever the field shows now, including separators put in by formatting, and places
  // the caret at the new end.
  void type(const QString& characters) {
    state->edit(state->text() + characters, int(state->text().size() + characters.size()));
  }
  // Types one character at a time, letting the service answer each edit.
  void typeSlowly(const QString& characters) {
    for (const QChar c : characters) {
      // Taken before typing so that an answer arriving during the edit itself is counted too.
      const int before = validations;
      type(c);
      ASSERT_TRUE(test::waitUntil([&] { return validations > before; }));
      // The condition never holds, so the wait lasts its full 5 ms. That gives a formatted text
      // time to arrive before the next character is appended to it.
      test::waitUntil([] { return false; }, std::chrono::milliseconds(5));
    }
  }
  // The count runs from the creation of the harness, not from the previous wait, so successive
  // steps wait for 1, 2, 3 and so on.
  bool waitForReports(int count) {
    return test::waitUntil([&] { return validations >= count; });
  }
  // Tells no report at all, "(none)", from a report whose number is absent, which gives an empty
  // string.
  [[nodiscard]] QString lastNumber() const {
    return heard.empty() ? QString("(none)") : heard.back().number.phoneNumber().value_or("");
  }

  // Held by pointer so that a test can destroy the control while the harness and its records live
  // on.
  std::unique_ptr<InputWidgetState> state;
  std::vector<Report> heard;
  int validations = 0;
};

// Without a number only the country is preset, and the control starts with an empty field.
PhoneInputSettings settingsFor(const QString& isoCode, std::optional<QString> number = {}) {
  PhoneInputSettings settings;
  settings.invalidMessage = "Wrong phone number";
  settings.languageCode = "en";
  settings.selectorConfig.selectorKind = PhoneInputSelectorType::DIALOG;
  settings.selectorConfig.selectorInField = true;
  settings.initialNumber = PhoneNumber(std::move(number), std::nullopt, isoCode);
  return settings;
}

// Accepts numbers of at least 11 characters: 13800138000 passes, 1380013800 does not. Normalising
// puts +86 in front whatever the country, and format and region requests keep the default answer
// without content.
std::shared_ptr<FakePhoneNumberService> validatingFake() {
  auto fake = std::make_shared<FakePhoneNumberService>();
  fake->validAnswer = [](const FakePhoneNumberService::Request& r) {
    return FakePhoneNumberService::ValidAnswer{r.number.size() >= 11};
  };
  fake->normalizeAnswer = [](const FakePhoneNumberService::Request& r) {
    return FakePhoneNumberService::TextAnswer{"+86" + r.number};
  };
  return fake;
}

qsizetype requestsOf(const FakePhoneNumberService& fake, const char* kind) {
  return std::count_if(fake.requests.cbegin(), fake.requests.cend(),
                       [&](const auto& r) { return r.kind == QLatin1String(kind); });
}

TEST(InputWidgetStateLive, TypingAChineseNumberGroupsItAndReportsItValid) {
  InputHarness input(settingsFor("CN"));
  EXPECT_EQ(input.state->selectedCode(), QString("CN"));
  input.typeSlowly("13800138000");
  // The grouped text is waited for separately, since the validity report does not promise that
  // formatting is finished.
  ASSERT_TRUE(test::waitUntil([&] { return input.state->text() == "138 0013 8000"; }));
  // Eleven digits and two spaces make 13 characters, so the caret has moved along with the
  // inserted spaces to the end.
  EXPECT_EQ(input.state->caret(), 13);
  ASSERT_FALSE(input.heard.empty());
  EXPECT_EQ(input.lastNumber(), QString("+8613800138000"));
  EXPECT_EQ(input.heard.back().number.dialCode(), QString("+86"));
  EXPECT_EQ(input.heard.back().number.isoCode(), QString("CN"));
  EXPECT_TRUE(input.heard.back().valid);
  EXPECT_FALSE(input.state->numberInvalid());
  EXPECT_TRUE(input.state->errorText().isEmpty());
}

TEST(InputWidgetStateLive, InvalidAndEmptyTextsShowTheErrorAndReportTheDialCode) {
  PhoneInputSettings settings = settingsFor("CN");
  settings.selectorConfig.selectorInField = false;
  InputHarness input(settings);
  EXPECT_TRUE(input.state->errorText().isEmpty());  // nothing shown before the first edit
  EXPECT_EQ(input.state->selectorBottomGap(), 0);
  input.type("1a-3");
  ASSERT_TRUE(input.waitForReports(1));
  // An invalid number is still reported, built from the dial code and the remaining digits: +86
  // and 13 give +8613. With an empty field the dial code is left alone.
  EXPECT_EQ(input.lastNumber(), QString("+8613"));  // letters and separators dropped
  EXPECT_FALSE(input.heard.back().valid);
  EXPECT_EQ(input.state->errorText(), QString("Wrong phone number"));
  // With the selector outside the field, the gap below it goes from 0 to 24 once the error text is
  // shown.
  EXPECT_EQ(input.state->selectorBottomGap(), 24);
  input.state->edit("", 0);
  ASSERT_TRUE(input.waitForReports(2));
  EXPECT_EQ(input.lastNumber(), QString("+86"));
  EXPECT_FALSE(input.heard.back().valid);
}

TEST(InputWidgetStateLive, TypedPlusStaysAndAPasteIsCutToFifteen) {
  InputHarness input(settingsFor("CN"));
  // The limit of 15 counts every character, separators included, so this text of 17 loses its last
  // two zeros. Separators are dropped for the report but the plus stays, hence +86 followed by
  // +86138001380.
  input.state->edit("+86 138-0013-8000", 17);
  EXPECT_EQ(input.state->text(), QString("+86 138-0013-80"));
  ASSERT_TRUE(input.waitForReports(1));
  EXPECT_EQ(input.lastNumber(), QString("+86+86138001380"));
  EXPECT_FALSE(input.heard.back().valid);
  // A full field takes no more typing.
  input.type("0");
  EXPECT_EQ(input.state->text(), QString("+86 138-0013-80"));

  InputHarness international(settingsFor("CN"));
  // At 14 characters this fits uncut. As it is valid, the report holds the normalised number and
  // the dial code is not put in front a second time.
  international.state->edit("+8613800138000", 14);
  ASSERT_TRUE(international.waitForReports(1));
  EXPECT_EQ(international.lastNumber(), QString("+8613800138000"));
  EXPECT_TRUE(international.heard.back().valid);
}

TEST(InputWidgetStateLive, PickingAnotherCountryParsesTheSameDigitsAgain) {
  InputHarness input(settingsFor("US"));
  input.state->edit("13800138000", 11);
  ASSERT_TRUE(input.waitForReports(1));
  EXPECT_FALSE(input.heard.back().valid);
  // Gives any formatting still under way time to finish, so that the text noted next is the
  // settled one.
  test::waitUntil([] { return false; }, std::chrono::milliseconds(20));
  const QString shown = input.state->text();
  // Choosing a country triggers a new check of the digits already in the field, and so a second
  // report without any edit.
  input.state->selectCountry("CN");
  EXPECT_EQ(input.state->selectedDialCode(), QString("+86"));
  ASSERT_TRUE(input.waitForReports(2));
  EXPECT_EQ(input.lastNumber(), QString("+8613800138000"));
  EXPECT_EQ(input.heard.back().number.isoCode(), QString("CN"));
  EXPECT_TRUE(input.heard.back().valid);
  EXPECT_EQ(input.state->text(), shown);  // formatting waits for the next growing edit
  input.state->selectCountry("XX");       // not offered: nothing changes
  EXPECT_EQ(input.state->selectedCode(), QString("CN"));
}

TEST(InputWidgetStateLive, RegionsTheServiceDoesNotKnowAreNeverValid) {
  for (const char* code : {"AQ", "BV", "TF", "HM", "PN", "GS", "AN"}) {
    InputHarness input(settingsFor(code));
    // Confirms that the code is offered and selected; otherwise the control would have fallen back
    // to another country and the verdict would say nothing about this region.
    ASSERT_EQ(input.state->selectedCode(), QString(code));
    input.typeSlowly("12345678");
    EXPECT_FALSE(input.heard.back().valid) << code;
    EXPECT_EQ(input.state->text(), QString("12345678")) << code;
  }
}

TEST(InputWidgetStateLive, AValidInitialNumberIsPutInFormattedAndReported) {
  InputHarness input(settingsFor("CN", "+8613800138000"));
  ASSERT_TRUE(input.waitForReports(1));
  // The country prefix is carried by the selected country, so the field shows only the grouped
  // national part.
  EXPECT_EQ(input.state->text(), QString("138 0013 8000"));
  EXPECT_EQ(input.lastNumber(), QString("+8613800138000"));
  EXPECT_TRUE(input.heard.back().valid);
  EXPECT_TRUE(input.state->errorText().isEmpty());  // not a user edit

  // An invalid one leaves the field alone.
  InputHarness invalid(settingsFor("CN", "+86138"));
  // An absence can only be shown by waiting: 200 ms must pass without a report.
  EXPECT_FALSE(
      test::waitUntil([&] { return invalid.validations > 0; }, std::chrono::milliseconds(200)));
  EXPECT_TRUE(invalid.state->text().isEmpty());
}

TEST(InputWidgetStateLive, InitialCountryAndTheOfferedList) {
  struct Row {
    const char* isoCode;
    const char* selected;
  };
  // UM has a row in the country table but is not among the default codes, so it falls back to the
  // first offered country just as an unknown or lower-case code does.
  for (const Row row :
       {Row{"CN", "CN"}, Row{"UM", "AF"}, Row{"XX", "AF"}, Row{"cn", "AF"}, Row{"", "AF"}}) {
    InputHarness input(settingsFor(row.isoCode));
    EXPECT_EQ(input.state->selectedCode(), QString(row.selected)) << row.isoCode;
  }
  InputHarness input(settingsFor("CN"));
  // The table's 246 rows without UM.
  EXPECT_EQ(input.state->countryList().size(), 245);
  EXPECT_FALSE(PhoneInputSettings::defaultCountryCodes().contains("UM"));
  EXPECT_TRUE(input.state->selectorEnabled());

  PhoneInputSettings one = settingsFor("CN");
  // The repeated code gives one country, and with a single entry there is nothing to choose, so
  // the selector is disabled.
  one.countryCodes = {"CN", "CN"};
  InputHarness single(one);
  EXPECT_EQ(single.state->countryList().size(), 1);
  EXPECT_FALSE(single.state->selectorEnabled());

  PhoneInputSettings none = settingsFor("CN");
  // Lower case matches no row, which leaves the list empty and no country selected.
  none.countryCodes = {"cn"};
  InputHarness empty(none);
  EXPECT_FALSE(empty.state->selectedCountry().has_value());
  EXPECT_FALSE(empty.state->selectorEnabled());
  empty.type("13800138000");  // no country: nothing to check against, reported not valid
  ASSERT_TRUE(empty.waitForReports(1));
  EXPECT_FALSE(empty.heard.back().valid);
}

TEST(InputWidgetStateLive, TheSelectorFaceFollowsItsSettings) {
  PhoneInputSettings settings = settingsFor("CN");
  InputHarness plain(settings);
  EXPECT_EQ(plain.state->selectedDialCode(), QString("+86"));
  EXPECT_EQ(plain.state->leadingGap(), 0);
  EXPECT_EQ(plain.state->selectedFlagSource(), QUrl("qrc:/veyrun/phone_input/assets/flags/cn.png"));
  // The position is found by equality, so a Country from a separate provider call matches the
  // entry in the control's own list.
  EXPECT_EQ(plain.state->selectedIndex(),
            plain.state->countryList().indexOf(CountryProvider::getCountriesData({"CN"}).first()));
  settings.selectorConfig.padDialCode = true;
  settings.selectorConfig.leadingGap = 15;
  settings.selectorConfig.selectorKind = PhoneInputSelectorType::DROPDOWN;
  InputHarness padded(settings);
  // Shorter dial codes get more padding: +86 is followed by 6 spaces, and +1, one character
  // shorter, by 9.
  EXPECT_EQ(padded.state->selectedDialCode(), "+86" + QString(6, ' '));
  EXPECT_EQ(padded.state->leadingGap(), 15);
  EXPECT_TRUE(padded.state->dropdown());
  EXPECT_FALSE(padded.state->bottomSheet());
  auto* entries = qobject_cast<CountrySearchListModel*>(padded.state->dropdownModel());
  ASSERT_NE(entries, nullptr);
  EXPECT_EQ(entries->rowCount(), 245);
  EXPECT_EQ(entries->index(entries->rowOf("US")).data(CountrySearchListModel::PaddedDialCodeRole),
            QVariant("+1" + QString(9, ' ')));
}

TEST(InputWidgetStateLive, NorwegianLanguageCodesShowTheNoNames) {
  // Both Norwegian codes, in any mix of case, become no, the key used for the names; other codes
  // such as zh pass through unchanged.
  for (const char* code : {"nb", "NB", "nn", "Nn"}) {
    PhoneInputSettings settings = settingsFor("NO");
    settings.languageCode = code;
    InputHarness input(settings);
    EXPECT_EQ(input.state->locale(), QString("no")) << code;
  }
  PhoneInputSettings settings = settingsFor("NO");
  settings.languageCode = "zh";
  InputHarness input(settings);
  EXPECT_EQ(input.state->locale(), QString("zh"));
  std::unique_ptr<CountrySearchListModel> list(input.state->searchList(nullptr));
  // Detached from any parent so that the unique_ptr is its sole owner.
  list->setParent(nullptr);
  // The search looks at the names in the control's language, here zh, and leaves the one matching
  // country as row 0.
  list->setSearchText("台湾");
  ASSERT_EQ(list->rowCount(), 1);
  EXPECT_EQ(list->rowOf("TW"), 0);
}

TEST(InputWidgetStateLive, TheOwnerBuildingAgainKeepsOrRenewsTheInitialNumber) {
  // Reports add up through this test: the initial number is the first, picking US the second, the
  // edit the third. A fourth may come only after the initial number has been replaced by a new
  // value.
  PhoneInputSettings settings = settingsFor("CN", "+8613800138000");
  InputHarness input(settings);
  ASSERT_TRUE(input.waitForReports(1));
  input.state->selectCountry("US");
  ASSERT_TRUE(input.waitForReports(2));
  input.state->edit("1", 1);
  ASSERT_TRUE(input.waitForReports(3));

  // The same instance: only the list is rebuilt, the selection stays.
  input.state->updateSettings(settings);
  EXPECT_EQ(input.state->selectedCode(), QString("US"));
  EXPECT_FALSE(
      test::waitUntil([&] { return input.validations > 3; }, std::chrono::milliseconds(200)));
  EXPECT_EQ(input.state->text(), QString("1"));

  // A new value with the same content: put in again, its country selected.
  settings.initialNumber = PhoneNumber("+8613800138000", std::nullopt, QString("CN"));
  input.state->updateSettings(settings);
  EXPECT_EQ(input.state->selectedCode(), QString("CN"));
  ASSERT_TRUE(input.waitForReports(4));
  EXPECT_EQ(input.state->text(), QString("138 0013 8000"));
}

TEST(InputWidgetStateFake, ASingleDigitIsNotValidWithoutAskingTheService) {
  auto fake = validatingFake();
  InputHarness input(settingsFor("CN"), PhoneNumberUtil(fake));
  // The verdict on one digit is reached locally, so the fake sees no validity request, yet the
  // report still carries dial code and digit, +861.
  input.state->edit("1", 1);
  ASSERT_TRUE(input.waitForReports(1));
  EXPECT_FALSE(input.heard.back().valid);
  EXPECT_EQ(input.lastNumber(), QString("+861"));
  EXPECT_EQ(requestsOf(*fake, "valid"), 0);
}

TEST(InputWidgetStateFake, OnlyTheNewestEditIsReported) {
  auto fake = validatingFake();
  fake->held = true;
  InputHarness input(settingsFor("CN"), PhoneNumberUtil(fake));
  input.state->edit("1380013800", 10);
  input.state->edit("13800138000", 11);
  // Checked without waiting: both requests have already been made when edit() returns, and both
  // are stopped at the gate.
  ASSERT_EQ(requestsOf(*fake, "valid"), 2);
  // Requests that follow from a released check now pass straight through; the two held checks
  // still need their own release.
  fake->held = false;
  // The older check answers last: its result is dropped.
  const auto validRequests = [&] {
    std::vector<qsizetype> at;
    // Positions in requests can serve as release indices here because the service was held before
    // the control existed, so every request so far has its own waiting slot.
    for (qsizetype i = 0; i < fake->requests.size(); ++i)
      if (fake->requests[i].kind == "valid") at.push_back(i);
    return at;
  }();
  fake->release(validRequests[1]);
  ASSERT_TRUE(input.waitForReports(1));
  // This check covers only 10 characters and would come out as not valid. If it were not dropped,
  // it would add a second report and overturn the verdict on the newer text.
  fake->release(validRequests[0]);
  test::waitUntil([] { return false; }, std::chrono::milliseconds(50));
  ASSERT_EQ(input.validations, 1);
  EXPECT_EQ(input.lastNumber(), QString("+8613800138000"));
  EXPECT_TRUE(input.heard.back().valid);
  EXPECT_FALSE(input.state->numberInvalid());
}

TEST(InputWidgetStateFake, AFailingServiceReportsEverythingInvalidAndPutsNothingIn) {
  // A null service makes every call fail. The initial number is then not put in, but typed digits
  // are still reported, as not valid and with the dial code in front.
  InputHarness input(settingsFor("CN", "+8613800138000"), PhoneNumberUtil(nullptr));
  EXPECT_FALSE(test::waitUntil([&] { return !input.state->text().isEmpty(); },
                               std::chrono::milliseconds(100)));
  input.type("13800138000");
  ASSERT_TRUE(input.waitForReports(1));
  EXPECT_FALSE(input.heard.back().valid);
  EXPECT_EQ(input.lastNumber(), QString("+8613800138000"));
  EXPECT_EQ(input.state->text(), QString("13800138000"));  // nothing formatted

  auto rejecting = std::make_shared<FakePhoneNumberService>();
  // A service that is present but refuses the check leads to the same report as having none.
  rejecting->validAnswer = [](const auto&) {
    return FakePhoneNumberService::ValidAnswer{failure(PhoneServiceErrorCode::Rejected)};
  };
  InputHarness rejected(settingsFor("CN"), PhoneNumberUtil(rejecting));
  rejected.type("13800138000");
  ASSERT_TRUE(rejected.waitForReports(1));
  EXPECT_FALSE(rejected.heard.back().valid);
}

TEST(InputWidgetStateFake, AValidityAnswerWithoutContentReportsNothing) {
  auto fake = std::make_shared<FakePhoneNumberService>();  // answers without content
  InputHarness input(settingsFor("CN"), PhoneNumberUtil(fake));
  input.type("13800138000");
  EXPECT_FALSE(
      test::waitUntil([&] { return input.validations > 0; }, std::chrono::milliseconds(100)));
  // An answer without content differs from a failure: the control turns invalid, but its owner
  // gets no report.
  EXPECT_TRUE(input.state->numberInvalid());
  EXPECT_EQ(requestsOf(*fake, "valid"), 1);
}

TEST(InputWidgetStateFake, TypingDuringTheInitialisationWins) {
  auto fake = validatingFake();
  fake->held = true;
  InputHarness input(settingsFor("CN", "+8613800138000"), PhoneNumberUtil(fake));
  ASSERT_EQ(fake->heldCount(), 1);  // the initial number's validity check
  // This edit is held as well, behind the initial check, so release(0) below resumes only the
  // initialisation.
  input.state->edit("139", 3);
  fake->held = false;
  // Set while the check is held, these answers would lead the initialisation to put the full
  // number into the field if it still could.
  fake->regionAnswer = [](const auto&) {
    return FakePhoneNumberService::RegionAnswer{RegionInfo{"86", "CN", "+86 138 0013 8000"}};
  };
  fake->formatAnswer = [](const auto&) {
    return FakePhoneNumberService::TextAnswer{QString("+86 138 0013 8000")};
  };
  fake->release(0);
  // The result is not checked, because the initialisation may stop before it asks for formatting.
  // What counts is that the field still shows 139.
  test::waitUntil([&] { return requestsOf(*fake, "format") > 0; });
  test::waitUntil([] { return false; }, std::chrono::milliseconds(50));
  EXPECT_EQ(input.state->text(), QString("139"));
}

TEST(InputWidgetStateFake, AControlRemovedWhileItsParseIsPendingHearsNothing) {
  auto fake = validatingFake();
  fake->held = true;
  InputHarness input(settingsFor("CN"), PhoneNumberUtil(fake));
  input.type("13800138000");
  ASSERT_GE(fake->heldCount(), 1);
  // Destroys the control while its requests are suspended; the coroutines resumed below must end
  // without reaching it.
  input.state.reset();
  fake->held = false;
  // The list can grow during the loop. Requests added now are not held and have no waiting slot,
  // and release() ignores an index past the end.
  for (qsizetype i = 0; i < fake->requests.size(); ++i) fake->release(i);
  test::waitUntil([] { return false; }, std::chrono::milliseconds(50));
  EXPECT_EQ(input.validations, 0);
}

TEST(InputWidgetStateFake, AnOwnerRemovingTheControlOnHearingItIsSafe) {
  auto fake = validatingFake();
  InputHarness input(settingsFor("CN"), PhoneNumberUtil(fake));
  // The harness connected its own slot first, and Qt calls slots in order of connection, so the
  // number is recorded before the control is deleted. release() empties the pointer, so the
  // harness does not delete the control again.
  QObject::connect(input.state.get(), &InputWidgetState::numberChanged, input.state.get(),
                   [&] { delete input.state.release(); });
  input.type("13800138000");
  // Waits on heard and not on validations, since the deleted control can no longer send the
  // verdict.
  test::waitUntil([&] { return !input.heard.empty(); });
  EXPECT_EQ(input.heard.size(), 1u);
}

}  // namespace
}  // namespace veyrun
