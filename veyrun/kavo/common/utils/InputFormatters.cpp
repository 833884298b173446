/*
 * Filters the edits of text fields: each formatter takes the value before an edit and the edited
 * value, and gives back the value to show, which is the old one when the edit is refused.
 * applyFormatters folds a chain over one edit, and the functions of Input build such chains from a
 * pattern filter, a range test, a length cap and the DMS formatter. A formatter keeps no state
 * between edits; it works from the two values and the limits captured when it was built. Order
 * within a chain matters, since each step sees what the step before it left.
 */
#include "kavo/common/utils/InputFormatters.h"

#include <cmath>

#include <QLoggingCategory>
#include <QStringList>

#include "utils/NumberText.h"

namespace kavo {
namespace {

Q_LOGGING_CATEGORY(inputLog, "kavo.coord.input")

// An integer part of a DMS text; 0 when it does not read as one.
qint64 integerPart(const QString& part) {
  bool ok = false;
  const qint64 value = part.toLongLong(&ok);
  return ok ? value : 0;
}

double numberPart(const QString& part) {
  bool ok = false;
  const double value = part.toDouble(&ok);
  return ok ? value : 0.0;
}

}  // namespace

EditValue applyFormatters(const FormatterChain& chain, const EditValue& oldValue,
                          const EditValue& newValue) {
  EditValue value = newValue;
  // Every step gets the same oldValue, so a refusal brings back the field as it was before the
  // edit, not the result of an earlier step.
  for (const auto& formatter : chain) value = formatter(oldValue, value);
  return value;
}

// Each alternative is ddd:dd:dd, or that layout with one digit more or fewer in one field, which
// is how the text looks right after a single keystroke.
const QString DmsInputFormatter::pattern = QStringLiteral(
    "^(-?)((\\d{3}:\\d{2}:\\d{2})|(\\d{4}:\\d{2}:\\d{2})|(\\d{3}:\\d{3}:\\d{2})|(\\d{3}:\\d{2}:"
    "\\d{3})|(\\d{2}:\\d{2}:\\d{2})|(\\d{3}:\\d{1}:\\d{2})|(\\d{3}:\\d{2}:\\d))(\\.\\d{0,4})?$");

EditValue DmsInputFormatter::formatEditUpdate(const EditValue& oldValue,
                                              const EditValue& newValue) const {
  static const QRegularExpression layout(pattern);
  const QString& oldText = oldValue.text;
  const QString& newText = newValue.text;
  qCDebug(inputLog).noquote() << "dms:" << oldText << oldValue.selectionStart << "->" << newText
                              << newValue.selectionStart;
  if (newText.isEmpty()) return {QStringLiteral("000:00:00"), -1, -1};
  const qsizetype change = newText.size() - oldText.size();
  if (change > 1 || change < -1 || !layout.match(newText).hasMatch() ||
      newText.startsWith(QStringLiteral("--")) || newValue.selectionStart < 0 ||
      !newValue.collapsed()) {
    return oldValue;
  }
  const int c = newValue.selectionStart;
  QString text;
  int cursor = c;
  // A 0 fills the place of a deleted digit: "114:07:24" without its 7 arrives as "114:0:24" with c
  // = 5 and becomes "114:00:24".
  if (change == -1) {
    if (oldText.startsWith('-') && newText == oldText.mid(1)) return newValue;
    // At the end of the text the last character may really go, as in a fraction, unless that would
    // leave a single digit after a colon.
    if (c == newText.size() && (c < 2 || newText.at(c - 2) != ':')) return newValue;
    text = oldText.left(c) + '0' + newText.mid(c);
  } else if (change == 1) {
    if (c < newText.size()) {
      if (c == 1 && newText.startsWith('-')) return newValue;
      if (newText.at(c) == ':') {
        // The digit was typed at the end of a field and replaces the first digit of the next: a 5
        // typed after "114" in "114:07:24" gives "1145:07:24", then "114:57:24" with the cursor at
        // 5, behind the new digit.
        text = newText.left(c - 1) + ':' + newText.at(c - 1) + newText.mid(c + 2);
        cursor = c + 1;
      } else {
        // Typing over: the character after the new one is dropped, so the length stays the same.
        text = newText.left(c) + newText.mid(c + 1);
      }
    } else {
      text = newText;
    }
  } else {
    // A change that keeps the length is undone, with the old text and cursor put back.
    text = oldText;
    cursor = oldValue.selectionStart;
  }
  const QStringList parts = text.split(':');
  // The magnitude, so a negative angle is held to the same bound.
  if (std::llabs(integerPart(parts.value(0))) > 180) return oldValue;
  if (integerPart(parts.value(1)) >= 60) return oldValue;
  const QString seconds = parts.value(2);
  if (numberPart(seconds) >= 60) return oldValue;
  if (seconds.contains('.') && seconds.indexOf('.') > 2) return oldValue;
  return EditValue::at(text, cursor);
}

InputFormatter Input::lengthLimit(int maxLength) {
  return [maxLength](const EditValue& oldValue, const EditValue& newValue) {
    if (newValue.text.size() <= maxLength) return newValue;
    // A full field refuses further typing as a whole; cutting instead would push out its last
    // character when something is inserted in the middle. Longer input into a field that is not
    // full is cut, and the selection is pulled back to the cut.
    if (oldValue.text.size() == maxLength && oldValue.collapsed()) return oldValue;
    const int cut = maxLength;
    return EditValue{newValue.text.left(cut), std::min(newValue.selectionStart, cut),
                     std::min(newValue.selectionEnd, cut)};
  };
}

InputFormatter Input::allow(const QRegularExpression& pattern) {
  return [pattern](const EditValue&, const EditValue& newValue) {
    // The matched pieces in order; the selection moves with the characters it stood after.
    QString kept;
    // Both count the kept characters that stood before the selection: "12a3" with the cursor at 4
    // and a digits pattern gives "123" with the cursor at 3. An unset selection stays -1.
    int start = newValue.selectionStart < 0 ? -1 : 0;
    int end = newValue.selectionEnd < 0 ? -1 : 0;
    auto matches = pattern.globalMatch(newValue.text);
    while (matches.hasNext()) {
      const auto match = matches.next();
      if (match.capturedLength() == 0) continue;
      for (qsizetype i = match.capturedStart(); i < match.capturedEnd(); ++i) {
        if (newValue.selectionStart > i) ++start;
        if (newValue.selectionEnd > i) ++end;
      }
      kept += match.captured();
    }
    return EditValue{kept, start, end};
  };
}

InputFormatter Input::singleLine() {
  static const QRegularExpression notABreak(QStringLiteral("[^\\n]+"));
  return allow(notABreak);
}

FormatterChain Input::floatNumber(std::optional<double> max, std::optional<double> min) {
  const double upper = max.value_or(9223372036854775808.0);
  const double lower = min.value_or(-9223372036854775808.0);
  qCDebug(inputLog).noquote()
      << QStringLiteral("min:%1,max:%2").arg(veyrun::numberText(lower), veyrun::numberText(upper));
  // Without negative numbers the pattern has no sign, so a typed minus is dropped. The signed
  // pattern is anchored and keeps just the number at the start: "-12a3" becomes "-12".
  const QRegularExpression filter(lower >= 0 ? Input::floatNumberReg()
                                             : QStringLiteral("^-?(\\d+(\\.\\d*)?)?"));
  const InputFormatter range = [upper, lower](const EditValue& oldValue,
                                              const EditValue& newValue) {
    if (newValue.text.isEmpty()) return newValue;
    bool ok = false;
    double number = newValue.text.toDouble(&ok);
    if (!ok) number = 0;  // a lone minus sign counts as 0
    qCDebug(inputLog).noquote() << "range:" << newValue.text << oldValue.text << number;
    if (std::isnan(number) || number > upper) return oldValue;
    return number >= lower ? newValue : oldValue;
  };
  // The filter comes first, so the range test parses text already freed of stray characters.
  return {allow(filter), range, lengthLimit(30)};
}

FormatterChain Input::dms() {
  const InputFormatter dmsFormatter = [](const EditValue& oldValue, const EditValue& newValue) {
    return DmsInputFormatter().formatEditUpdate(oldValue, newValue);
  };
  return {dmsFormatter, lengthLimit(30)};
}

// Line breaks go first and so do not count towards the 30.
FormatterChain Input::projectName() {
  return {singleLine(), lengthLimit(30)};
}

FormatterChain Input::projectDescription() {
  return {singleLine(), lengthLimit(100)};
}

}  // namespace kavo
