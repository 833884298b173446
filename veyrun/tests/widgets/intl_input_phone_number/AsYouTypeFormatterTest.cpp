// The as-you-type formatter on a field the test keeps, with libphonenumber itself and with a
// held service for stale and missing answers.

#include <gtest/gtest.h>

#include <memory>

#include "FakePhoneNumberService.h"
#include "support/TestTimeout.h"
#include "widgets/intl_input_phone_number/src/utils/formatter/AsYouTypeFormatter.h"

namespace veyrun {
namespace {

using test::FakePhoneNumberService;

// A text field as the control keeps it: user edits pass through the formatter, formatted
// answers replace the value.
struct FormattedField {
  // Changed both by edits, at once, and by formatted answers, which may come later.
  TextFieldValue value;
  // Counts formatted answers only; an edit leaves it alone, so 0 means that no answer reached the
  // field.
  int applied = 0;
  // Declared last and therefore destroyed first, while the value and the counter its callbacks use
  // still exist.
  std::unique_ptr<AsYouTypeFormatter> formatter;

  // Both callbacks capture this, so the object has to stay where it was built for as long as the
  // formatter lives.
  FormattedField(const QString& dialCode, const QString& isoCode, PhoneNumberUtil util)
      : formatter(std::make_unique<AsYouTypeFormatter>(
            dialCode, isoCode, std::move(util), [this] { return value.text; },
            [this](const TextFieldValue& formatted) {
              value = formatted;
              ++applied;
            })) {}

  // The formatter receives the old and the new value, because it decides from the two whether the
  // text grew and a request is due.
  void edit(const QString& text, int caret) {
    value = formatter->formatEditUpdate(value, TextFieldValue::withCaret(text, caret));
  }
  // The caret goes behind the new characters: "1380" plus "0" gives "13800" with caret 5.
  void typeAtEnd(const QString& characters) {
    edit(value.text + characters, int(value.text.size() + characters.size()));
  }
};

// Types digit by digit, letting the real service answer after each one.
void typeDigitsSlowly(FormattedField& field, const QString& digits) {
  for (const QChar digit : digits) {
    // The count is taken before typing so that an answer arriving at any point after the edit is
    // noticed. The wait's result is ignored because the first digits of a number may get no
    // grouping, and then the 200 ms simply run out.
    const int before = field.applied;
    field.typeAtEnd(digit);
    test::waitUntil([&] { return field.applied > before; }, std::chrono::milliseconds(200));
  }
}

// With held set, requests pile up in the fake and are answered one at a time by release(index),
// which lets a test choose the order of the answers.
std::shared_ptr<FakePhoneNumberService> heldFormatService() {
  auto fake = std::make_shared<FakePhoneNumberService>();
  fake->held = true;
  return fake;
}

FakePhoneNumberService::TextAnswer answerText(const QString& text) {
  return FakePhoneNumberService::TextAnswer{text};
}

TEST(AsYouTypeFormatterLive, FifthDigitGroupsWithTheCaretAtTheEnd) {
  FormattedField field("+86", "CN", PhoneNumberUtil::withLibPhoneNumber());
  field.value = TextFieldValue::withCaret("1380", 4);
  // The edit grows the text from four to five characters, which is what sends the request.
  field.typeAtEnd("0");
  EXPECT_EQ(field.value, TextFieldValue::withCaret("13800", 5));  // the edit goes through at once
  // The answer comes later, so the test has to wait for it; it inserts one blank, which moves the
  // caret from 5 to 6.
  ASSERT_TRUE(test::waitUntil([&] { return field.applied == 1; }));
  EXPECT_EQ(field.value, TextFieldValue::withCaret("138 00", 6));
}

TEST(AsYouTypeFormatterLive, TypingAWholeNumberGroupsIt) {
  // The dial code is not part of the shown text. For AS the area code 684 belongs to the dial code
  // +1684, so only the local "733-1234" remains, while US keeps its "201".
  const std::vector<std::tuple<QString, QString, QString, QString>> cases{
      {"+86", "CN", "13800138000", "138 0013 8000"},
      {"+1684", "AS", "7331234", "733-1234"},
      {"+1", "US", "2015550123", "201-555-0123"},
      {"+44", "GB", "2079460958", "20 7946 0958"},
  };
  for (const auto& [dialCode, isoCode, digits, shown] : cases) {
    FormattedField field(dialCode, isoCode, PhoneNumberUtil::withLibPhoneNumber());
    typeDigitsSlowly(field, digits);
    // The caret has to end behind the last character even after several regroupings on the way, or
    // the next digit would land inside the number.
    EXPECT_EQ(field.value, TextFieldValue::withCaret(shown, int(shown.size())))
        << isoCode.toStdString();
  }
}

TEST(AsYouTypeFormatterLive, UngroupedAndUnknownNumbersKeepWhatWasTyped) {
  const std::vector<std::tuple<QString, QString, QString>> cases{
      {"+86", "CN", "1"},         {"+379", "VA", "123456"},  {"+672", "AQ", "3123456"},
      {"+1", "UM", "2015550123"}, {"+599", "AN", "7123456"}, {"+0", "HM", "123"},
  };
  // The digits go in without waiting, so answers to earlier prefixes may still be on their way
  // when the last one is typed.
  for (const auto& [dialCode, isoCode, digits] : cases) {
    FormattedField field(dialCode, isoCode, PhoneNumberUtil::withLibPhoneNumber());
    for (const QChar digit : digits) field.typeAtEnd(digit);
    // Let every answer arrive; none may change the field.
    test::waitUntil([] { return false; }, std::chrono::milliseconds(100));
    // Counting the answers matters as well as comparing the text: an answer that put back the same
    // digits would pass the second check but not this one.
    EXPECT_EQ(field.applied, 0) << isoCode.toStdString();
    EXPECT_EQ(field.value, TextFieldValue::withCaret(digits, int(digits.size())));
  }
}

TEST(AsYouTypeFormatter, OnlyGrowingEditsAskTheService) {
  auto fake = heldFormatService();
  FormattedField field("+86", "CN", PhoneNumberUtil(fake));
  // Set directly rather than through edit, so this starting value sends no request.
  field.value = TextFieldValue::withCaret("138 00", 6);
  field.edit("138 0", 5);          // deletion
  field.edit("138 1", 5);          // same length
  // Start 0 and end 6 select the whole text; replacing it by "9" shrinks it from six characters to
  // one, so this does not count as growing.
  field.value = {"138 00", 0, 6};  // all selected ...
  field.edit("9", 1);              // ... and replaced by one digit
  field.edit("", 0);
  EXPECT_TRUE(fake->requests.isEmpty());
  // The field is empty after the last edit, so this one grows it from 0 to 8 characters. The
  // letter, the blank and the hyphen are dropped and the dial code goes in front: "13a 8-00" is
  // asked for as "+8613800".
  field.edit("13a 8-00", 8);
  ASSERT_EQ(fake->requests.size(), 1);
  EXPECT_EQ(fake->requests[0].kind, "format");
  EXPECT_EQ(fake->requests[0].number, "+8613800");
  EXPECT_EQ(fake->requests[0].isoCode, "CN");
}

TEST(AsYouTypeFormatter, FailuresAndEmptyAnswersApplyNothing) {
  // A service error, no value, an empty text and a number without any separator. The last is a
  // valid answer, but without grouping there is nothing to apply.
  const std::vector<FakePhoneNumberService::TextAnswer> answers{
      FakePhoneNumberService::TextAnswer{failure(PhoneServiceErrorCode::Rejected)},
      FakePhoneNumberService::TextAnswer{std::nullopt},
      answerText(""),
      answerText("+8613800"),
  };
  for (const auto& answer : answers) {
    auto fake = std::make_shared<FakePhoneNumberService>();
    fake->formatAnswer = [answer](const auto&) { return answer; };
    FormattedField field("+86", "CN", PhoneNumberUtil(fake));
    field.value = TextFieldValue::withCaret("1380", 4);
    field.typeAtEnd("0");
    // The condition never holds, so this waits the full 20 ms and gives a wrongly applied answer
    // time to show up.
    test::waitUntil([] { return false; }, std::chrono::milliseconds(20));
    EXPECT_EQ(field.applied, 0);
    EXPECT_EQ(field.value.text, "13800");
  }
  // Without a service the text still goes through; growing from empty to five characters would
  // otherwise send a request.
  FormattedField missing("+86", "CN", PhoneNumberUtil(nullptr));
  missing.typeAtEnd("13800");
  test::waitUntil([] { return false; }, std::chrono::milliseconds(20));
  EXPECT_EQ(missing.applied, 0);
}

TEST(AsYouTypeFormatter, CaretPlacement) {
  // formattedValue is called directly with a ready answer, so neither a service nor the field
  // callbacks are needed.
  const AsYouTypeFormatter formatter("+86", "CN", PhoneNumberUtil(nullptr), {}, {});
  struct Case {
    const char* name;
    QString answer;
    TextFieldValue edited;
    std::optional<TextFieldValue> shown;
  };
  // The caret offset is carried over into the shown text and steps past a separator just before
  // it. In "138 00", offset 4 follows the blank and becomes 5, while offset 3 follows the 8 and
  // stays. A caret at the end of "13800" moves to the end, 6. A selection of 5 and 3 counts as 5,
  // the greater offset. An offset of 0, none at all, or 7 in a text of six characters gives no
  // value, and so does an answer without a separator.
  const std::vector<Case> cases{
      {"end of text", "+86 138 00", TextFieldValue::withCaret("13800", 5),
       TextFieldValue::withCaret("138 00", 6)},
      {"inside, digit before", "+86 138 00", TextFieldValue::withCaret("13800", 3),
       TextFieldValue::withCaret("138 00", 3)},
      {"inside, separator before", "+86 138 00", TextFieldValue::withCaret("13800", 4),
       TextFieldValue::withCaret("138 00", 5)},
      {"one left, separator before", "+86 138 0", TextFieldValue::withCaret("1380x", 4),
       TextFieldValue::withCaret("138 0", 5)},
      {"one left, caret inside the typed text", "+86 138 00",
       TextFieldValue::withCaret("138000", 5), TextFieldValue::withCaret("138 00", 5)},
      {"selection end counts", "+86 138 00", TextFieldValue{"13800", 5, 3},
       TextFieldValue::withCaret("138 00", 6)},
      {"at the very end", "+86 138 00", TextFieldValue::withCaret("1380000", 6),
       TextFieldValue::withCaret("138 00", 6)},
      {"no selection", "+86 138 00", TextFieldValue{"13800", -1, -1}, std::nullopt},
      {"caret at 0", "+86 138 00", TextFieldValue::withCaret("13800", 0), std::nullopt},
      {"caret past the text", "+86 138 00", TextFieldValue::withCaret("13800000", 7), std::nullopt},
      {"no separator", "+861", TextFieldValue::withCaret("1", 1), std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(formatter.formattedValue(c.answer, c.edited), c.shown) << c.name;
  EXPECT_EQ(formatter.formattedValue(std::nullopt, TextFieldValue::withCaret("13800", 5)),
            std::nullopt);
}

TEST(AsYouTypeFormatter, DialCodeIsCutOffTheAnswer) {
  // The service writes "+1 684-..." for dial code +1684, so the code cannot be cut off as one
  // plain prefix: the blank inside it and the hyphen after it have to go too, leaving "555-1234".
  // With +1 alone the area code stays. An empty dial code only trims the ends.
  const std::vector<std::tuple<QString, QString, QString>> cases{
      {"+86", "+86 138 0013", "138 0013"},
      {"+1684", "+1 684-555-1234", "555-1234"},
      {"+1684", "+1 684-733-1234", "733-1234"},
      {"+1", "+1 555-123-4567", "555-123-4567"},
      {"+1", "+1 201-555-0123", "201-555-0123"},
      {"+379", "+379123456", "123456"},
      {"", " +86 138 ", "+86 138"},
  };
  for (const auto& [dialCode, formatted, shown] : cases) {
    const AsYouTypeFormatter formatter(dialCode, "", PhoneNumberUtil(nullptr), {}, {});
    EXPECT_EQ(formatter.parsePhoneNumber(formatted), shown) << dialCode.toStdString();
  }
  EXPECT_TRUE(AsYouTypeFormatter::isPartOfNorthAmericanNumberingPlan("+1"));
  EXPECT_TRUE(AsYouTypeFormatter::isPartOfNorthAmericanNumberingPlan("+1684"));
  EXPECT_FALSE(AsYouTypeFormatter::isPartOfNorthAmericanNumberingPlan("+86"));
  EXPECT_FALSE(AsYouTypeFormatter::isPartOfNorthAmericanNumberingPlan(""));
}

TEST(AsYouTypeFormatter, AnOlderAnswerNeverOverwritesNewerTyping) {
  auto fake = heldFormatService();
  // The fifth digit asks for "+8613800" and the sixth for "+86138001"; different answers show
  // which request reached the field.
  fake->formatAnswer = [](const FakePhoneNumberService::Request& request) {
    return answerText(request.number == "+8613800" ? "+86 138 00" : "+86 138 001");
  };
  FormattedField field("+86", "CN", PhoneNumberUtil(fake));
  field.value = TextFieldValue::withCaret("1380", 4);
  field.typeAtEnd("0");
  field.typeAtEnd("1");
  ASSERT_EQ(fake->heldCount(), 2);
  // The answer for "13800" arrives when the field already holds "138001", so applying it would
  // swallow the sixth digit.
  fake->release(0);
  EXPECT_EQ(field.value, TextFieldValue::withCaret("138001", 6));
  fake->release(1);
  EXPECT_EQ(field.value, TextFieldValue::withCaret("138 001", 7));

  // Answers in reverse order: the newer one applies, the older one is dropped.
  FormattedField reversed("+86", "CN", PhoneNumberUtil(fake));
  reversed.value = TextFieldValue::withCaret("1380", 4);
  reversed.typeAtEnd("0");
  reversed.typeAtEnd("1");
  fake->release(3);
  fake->release(2);
  EXPECT_EQ(reversed.value, TextFieldValue::withCaret("138 001", 7));
  // The final text alone would not show whether the older answer was applied first and then
  // replaced; the count of 1 does.
  EXPECT_EQ(reversed.applied, 1);
}

TEST(AsYouTypeFormatter, AnAnswerAfterADeletionIsDropped) {
  auto fake = heldFormatService();
  fake->formatAnswer = [](const auto&) { return answerText("+86 138 00"); };
  FormattedField field("+86", "CN", PhoneNumberUtil(fake));
  field.value = TextFieldValue::withCaret("1380", 4);
  field.typeAtEnd("0");
  // A deletion sends no request of its own, yet it has to outdate the one still held. Otherwise
  // the late "138 00" would bring back the digit just removed.
  field.edit("1380", 4);
  fake->release(0);
  EXPECT_EQ(field.value, TextFieldValue::withCaret("1380", 4));
  EXPECT_EQ(field.applied, 0);
}

TEST(AsYouTypeFormatter, AnswersAfterTheFormatterIsGoneAreDropped) {
  auto fake = heldFormatService();
  fake->formatAnswer = [](const auto&) { return answerText("+86 138 00"); };
  FormattedField field("+86", "CN", PhoneNumberUtil(fake));
  field.value = TextFieldValue::withCaret("1380", 4);
  field.typeAtEnd("0");
  // Destroyed while its request is still held; the answer released next must not call into the
  // formatter or its callbacks.
  field.formatter.reset();
  fake->release(0);
  EXPECT_EQ(field.applied, 0);
  // The ungrouped text stays, since the edit had been taken over before the formatter went away.
  EXPECT_EQ(field.value.text, "13800");
}

}  // namespace
}  // namespace veyrun
