/*
 * Lets every edit through unchanged and, when the text grew, asks the service for a grouped form
 * in a detached coroutine. The request is the dial code plus the typed digits; the answer has the
 * dial code cut off again, the caret is moved to suit, and the result goes to the onFormatted
 * callback. The coroutine holds the shared state only weakly while it waits, so an answer that
 * comes after the formatter is gone is dropped. formattedValue runs the same cutting and caret
 * steps for a caller that already has an answer.
 */
#include "widgets/intl_input_phone_number/src/utils/formatter/AsYouTypeFormatter.h"

#include <algorithm>

#include "utils/Detached.h"

namespace veyrun {

namespace {

// A plain range, because QChar::isDigit also accepts the digits of other scripts; here those count
// as separators.
bool isAsciiDigit(QChar c) {
  return c >= u'0' && c <= u'9';
}

bool hasSeparator(const QString& text) {
  return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return !isAsciiDigit(c); });
}

QString digitsOf(const QString& text) {
  QString digits;
  std::copy_if(text.cbegin(), text.cend(), std::back_inserter(digits), isAsciiDigit);
  return digits;
}

// Turns "-555-0100" into "555-0100"; a text of digits alone comes back unchanged.
QString withoutFirstSeparatorRun(const QString& text) {
  const auto start =
      std::find_if(text.cbegin(), text.cend(), [](QChar c) { return !isAsciiDigit(c); });
  const auto end = std::find_if(start, text.cend(), isAsciiDigit);
  return QString(text.cbegin(), start - text.cbegin()) + QString(end, text.cend() - end);
}

QString withoutFirst(QString text, const QString& part) {
  if (part.isEmpty()) return text;
  const qsizetype at = text.indexOf(part);
  return at < 0 ? text : text.remove(at, part.size());
}

QString withoutDialCode(const QString& formatted, const QString& dialCode) {
  // The length tells a code with an area part from the bare one: "+1684" has five characters and
  // goes this way, "+1" has two and takes the plain cut below.
  if (dialCode.size() > 4 && AsYouTypeFormatter::isPartOfNorthAmericanNumberingPlan(dialCode)) {
    // The service writes "+1684..." as "+1 684-...": cut the calling code and the area code.
    const QString prefix = QStringLiteral("+1 ") + withoutFirst(dialCode, QStringLiteral("+1"));
    // For "+1684" the prefix is "+1 684", so "+1 684-555-0100" becomes "-555-0100" and then
    // "555-0100".
    return withoutFirstSeparatorRun(withoutFirst(formatted, prefix)).trimmed();
  }
  return withoutFirst(formatted, dialCode).trimmed();
}

std::optional<QString> shownText(const std::optional<QString>& formatted, const QString& dialCode) {
  if (!formatted) return std::nullopt;
  return withoutDialCode(*formatted, dialCode);
}

// The caret follows the digit it stood after; nothing is applied for a text the service did
// not group or a caret outside it.
std::optional<TextFieldValue> appliedValue(const std::optional<QString>& shown,
                                           const TextFieldValue& edited) {
  if (!shown || !hasSeparator(*shown)) return std::nullopt;
  int offset = std::max(edited.selectionEnd(), 0);
  if (offset == 0 || offset > shown->size()) return std::nullopt;
  // The typed caret offset is tried on the grouped text. For "6505550" with the caret at 4, shown
  // as "650-5550", the character before the caret is "-" and four follow, so the caret moves to 5
  // and again stands after the fourth digit.
  const bool beforeCaretIsDigit = isAsciiDigit(shown->at(offset - 1));
  const qsizetype rest = shown->size() - offset;
  if (rest >= 2 && !beforeCaretIsDigit) {
    ++offset;  // step over the separator the grouping put before the caret
  } else if (rest == 1) {
    // Typing "6505" at its end shows "650-5": offset 4 stands after "-", so it becomes 5. For
    // "650-55501" shown as "650-555-01", offset 9 stands after a digit, and the caret goes to the
    // end, 10, because it was at the end of the typed text.
    if (!beforeCaretIsDigit)
      ++offset;
    else if (edited.selectionEnd() < 0 || edited.selectionEnd() >= edited.text.size())
      offset = int(shown->size());  // the caret stood at the end of the typed text
  }
  return TextFieldValue::withCaret(*shown, offset);
}

}  // namespace

// Kept on the heap apart from the formatter, so that a waiting coroutine can learn through a weak
// pointer whether the formatter still exists.
struct AsYouTypeFormatter::Shared {
  QString dialCode;
  QString isoCode;
  PhoneNumberUtil util;
  FieldText fieldText;
  Formatted onFormatted;
};

AsYouTypeFormatter::AsYouTypeFormatter(QString dialCode, QString isoCode, PhoneNumberUtil util,
                                       FieldText fieldText, Formatted onFormatted)
    : shared(
          std::make_shared<Shared>(Shared{std::move(dialCode), std::move(isoCode), std::move(util),
                                          std::move(fieldText), std::move(onFormatted)})) {}

AsYouTypeFormatter::~AsYouTypeFormatter() = default;

TextFieldValue AsYouTypeFormatter::formatEditUpdate(const TextFieldValue& oldValue,
                                                    const TextFieldValue& newValue) {
  // Deletions, replacements that do not grow the text and caret moves are never reformatted.
  if (newValue.text.isEmpty() || newValue.text.size() <= oldValue.text.size()) return newValue;
  detach(formatAndApply(shared, newValue));
  return newValue;
}

// Static and with parameters by value, so the coroutine never touches the formatter object itself.
QCoro::Task<> AsYouTypeFormatter::formatAndApply(std::weak_ptr<Shared> weak,
                                                 TextFieldValue edited) {
  std::shared_ptr<Shared> state = weak.lock();
  if (!state) co_return;
  // Separators from an earlier grouping are left out: "+86" with "138 0" asks for "+861380".
  const QString request = state->dialCode + digitsOf(edited.text);
  // Copied out because the shared state is released before the wait and may be destroyed during
  // it.
  const PhoneNumberUtil util = state->util;
  const QString isoCode = state->isoCode;
  state.reset();  // the formatter may go while the service answers

  const PhoneServiceResult<std::optional<QString>> answer =
      co_await util.formatAsYouType(request, isoCode);
  state = weak.lock();
  if (!state) co_return;
  // A failure becomes the empty text, which has no separator, so appliedValue turns it down as it
  // does an absent answer.
  const std::optional<QString> formatted = answer ? *answer : std::optional<QString>{QString()};
  // An older answer must not overwrite what the user typed since.
  if (state->fieldText && state->fieldText() != edited.text) co_return;
  const std::optional<TextFieldValue> value =
      appliedValue(shownText(formatted, state->dialCode), edited);
  if (value && state->onFormatted) state->onFormatted(*value);
}

// Sends the text as given; unlike formatAndApply, it does not put the dial code in front.
QCoro::Task<std::optional<QString>> AsYouTypeFormatter::formatAsYouType(QString text) const {
  const PhoneNumberUtil util = shared->util;
  const PhoneServiceResult<std::optional<QString>> answer =
      co_await util.formatAsYouType(std::move(text), shared->isoCode);
  co_return answer ? *answer : std::optional<QString>{QString()};
}

std::optional<TextFieldValue> AsYouTypeFormatter::formattedValue(
    const std::optional<QString>& formatted, const TextFieldValue& edited) const {
  return appliedValue(shownText(formatted, shared->dialCode), edited);
}

QString AsYouTypeFormatter::parsePhoneNumber(const QString& formatted) const {
  return withoutDialCode(formatted, shared->dialCode);
}

// True for "+1" as well as "+1684", which is why withoutDialCode also tests the length.
bool AsYouTypeFormatter::isPartOfNorthAmericanNumberingPlan(const QString& dialCode) {
  return dialCode.contains(QStringLiteral("+1"));
}

}  // namespace veyrun
