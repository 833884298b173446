/*
 * Runs the input formatters without any user interface. A test passes the value before an edit and
 * the value the field would hold after it to applyFormatters, then compares the text and cursor
 * that come back. A formatter can accept the edit, repair it or refuse it by returning the earlier
 * value. The last tests cover two small neighbours, the coordinate system name and the labels of
 * the point types.
 */
#include "kavo/common/utils/InputFormatters.h"
#include "kavo/common/utils/SExt.h"

#include <gtest/gtest.h>

namespace kavo {
namespace {

// An edit as a person makes it: the old text with its cursor, then the text and cursor the
// field holds after the key.
struct Keystroke {
  const char* name;
  EditValue before;
  // The raw result of the key, before any formatter has seen it; it may break the layout.
  EditValue typed;
  EditValue expected;
};

// The cursor counts the characters before it, so 9 is the end of 123:45:12.
EditValue at(const char* text, int cursor) {
  return EditValue::at(QString::fromLatin1(text), cursor);
}

// Deleting the 4 of 45 leaves 123:5:12, which is padded to 05 with the cursor still at 4. Typing 2
// there gives 123:245:12, and the digit after the cursor is dropped to leave 25. Refused edits,
// such as a fifth decimal or two characters at once, give back the old text and the old cursor.
// Clearing the field is not refused: it becomes all zeros with -1 for both ends of the selection,
// meaning no cursor.
TEST(DmsInputFormatterTest, keystrokesKeepTheLayout) {
  const Keystroke cases[] = {
      {"delete the last digit", at("123:45:57", 9), at("123:45:5", 8), at("123:45:50", 8)},
      {"delete the last decimal", at("123:45:12.5", 11), at("123:45:12.", 10),
       at("123:45:12.", 10)},
      {"delete the point", at("123:45:12.", 10), at("123:45:12", 9), at("123:45:12", 9)},
      {"delete a minute digit", at("123:45:12", 5), at("123:5:12", 4), at("123:05:12", 4)},
      {"type over the colon", at("123:45:12", 3), at("1232:45:12", 4), at("123:25:12", 5)},
      {"95 minutes", at("123:45:12", 3), at("1239:45:12", 4), at("123:45:12", 3)},
      {"type over a digit", at("123:45:12", 4), at("123:245:12", 5), at("123:25:12", 5)},
      {"a sign in front", at("123:45:12", 0), at("-123:45:12", 1), at("-123:45:12", 1)},
      {"delete the sign", at("-123:45:12", 1), at("123:45:12", 0), at("123:45:12", 0)},
      {"a point at the end", at("123:45:12", 9), at("123:45:12.", 10), at("123:45:12.", 10)},
      {"a fourth decimal", at("123:45:12.123", 13), at("123:45:12.1234", 14),
       at("123:45:12.1234", 14)},
      {"a fifth decimal", at("123:45:12.1234", 14), at("123:45:12.12345", 15),
       at("123:45:12.1234", 14)},
      {"degrees beyond 180", at("123:45:12", 0), at("2123:45:12", 1), at("123:45:12", 0)},
      {"negative degrees beyond 180", at("-123:45:12", 1), at("-9123:45:12", 2),
       at("-123:45:12", 1)},
      {"a leading double minus", at("-123:45:12", 0), at("--123:45:12", 1), at("-123:45:12", 0)},
      {"two characters at once", at("123:45:12", 9), at("123:45:12.12", 12), at("123:45:12", 9)},
      {"a letter", at("123:45:12", 9), at("123:45:1x", 9), at("123:45:12", 9)},
      {"cleared", at("123:45:12", 9), at("", 0), EditValue{"000:00:00", -1, -1}},
  };
  for (const auto& c : cases) {
    const EditValue got = applyFormatters(Input::dms(), c.before, c.typed);
    EXPECT_EQ(got.text, c.expected.text) << c.name;
    EXPECT_EQ(got.selectionStart, c.expected.selectionStart) << c.name;
    EXPECT_EQ(got.selectionEnd, c.expected.selectionEnd) << c.name;
  }
}

TEST(DmsInputFormatterTest, aSelectedRangeOrNoCursorIsRefused) {
  // The new text below is well formed and differs by one digit, so only its selection can be the
  // reason for the refusal.
  const EditValue before = at("123:45:12", 9);
  EXPECT_EQ(DmsInputFormatter().formatEditUpdate(before, {"123:45:13", 2, 5}), before);
  EXPECT_EQ(DmsInputFormatter().formatEditUpdate(before, {"123:45:13", -1, -1}), before);
}

// Letters are dropped and the rest is kept, so 1a2.5b becomes 12.5, while a number out of bounds
// is refused as a whole and the old text returns. A minimum of 0 drops the minus, so -12 becomes
// 12. Empty text passes even with a minimum of 1, as a field must be clearable before a new number
// is typed.
TEST(FloatNumberTest, filtersAndBoundsAsFieldsNeed) {
  const struct {
    const char* name;
    // No value means no bound on that side.
    std::optional<double> max;
    std::optional<double> min;
    const char* before;
    const char* typed;
    const char* expected;
  } cases[] = {
      {"a lone minus", {}, {}, "", "-", "-"},
      {"a negative number", {}, {}, "-12.", "-12.5", "-12.5"},
      {"a second minus", {}, {}, "1", "1-2", "1"},
      {"no minus from 0", {}, 0.0, "", "-12", "12"},
      {"letters dropped", {}, 0.0, "1", "1a2.5b", "12.5"},
      {"above the max", 300.0, {}, "30", "301", "30"},
      {"at the max", 300.0, {}, "30", "300", "300"},
      {"below the min", 90.0, -90.0, "-9", "-91", "-9"},
      {"empty", 90.0, 1.0, "5", "", ""},
      {"thirty characters",
       {},
       {},
       "111111111111111111111111111111",
       "1111111111111111111111111111112",
       "111111111111111111111111111111"},
  };
  for (const auto& c : cases) {
    const QString typed = QString::fromLatin1(c.typed);
    const EditValue got =
        applyFormatters(Input::floatNumber(c.max, c.min), at(c.before, int(qstrlen(c.before))),
                        EditValue::at(typed, int(typed.size())));
    EXPECT_EQ(got.text, QString::fromLatin1(c.expected)) << c.name;
  }
}

// Removing the x in front of the cursor moves it from 2 to 1, so it still stands right after the
// 1.
TEST(FloatNumberTest, theCursorStaysAfterTheCharactersItFollowed) {
  const EditValue got =
      applyFormatters(Input::floatNumber({}, 0.0), at("12", 1), EditValue::at("1x2", 2));
  EXPECT_EQ(got, EditValue::at("12", 1));
}

TEST(TextInputTest, namesAndNotesStayOnOneLineAndWithinLength) {
  const EditValue name =
      applyFormatters(Input::projectName(), at("", 0), EditValue::at(QStringLiteral("a\nb"), 3));
  EXPECT_EQ(name, EditValue::at("ab", 2));
  // Text that is too long is cut to the limit here, not refused: the field was empty before, and
  // 100 or 30 characters remain.
  const QString longText(120, 'x');
  EXPECT_EQ(applyFormatters(Input::projectDescription(), at("", 0), EditValue::at(longText, 120))
                .text.size(),
            100);
  EXPECT_EQ(
      applyFormatters(Input::projectName(), at("", 0), EditValue::at(longText, 120)).text.size(),
      30);
}

// An untouched name already reports the empty error, so isPure() is what tells it from a name the
// user cleared. A single space is valid, as the name is not trimmed.
TEST(CoordinateSystemNameTest, onlyTheEmptyNameIsAnError) {
  EXPECT_EQ(CoordinateSystemName::pure().error(), CoordinateSystemNameValidationError::empty);
  EXPECT_TRUE(CoordinateSystemName::pure().isPure());
  EXPECT_TRUE(CoordinateSystemName::dirty(QStringLiteral(" ")).isValid());
  EXPECT_FALSE(CoordinateSystemName::dirty(QStringLiteral(" ")).isPure());
}

// Labels are not always the enumerator's name: measuring reads Measure and baseStation reads Base.
TEST(SExtTest, pointTypesHaveTheirEnglishLabels) {
  EXPECT_EQ(SExt::nameOf(PointType::measuring), QStringLiteral("Measure"));
  EXPECT_EQ(SExt::nameOf(PointType::control), QStringLiteral("Control"));
  EXPECT_EQ(SExt::nameOf(PointType::input), QStringLiteral("Input"));
  EXPECT_EQ(SExt::nameOf(PointType::baseStation), QStringLiteral("Base"));
}

}  // namespace
}  // namespace kavo
