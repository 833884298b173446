#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QRegularExpression>
#include <QString>

#include "kavo/common/utils/FormInput.h"

namespace kavo {

// A field's text with its selection; -1 is an unset selection (no cursor).
struct EditValue {
  QString text;
  int selectionStart = -1;
  int selectionEnd = -1;

  [[nodiscard]] static EditValue at(QString text, int cursor) {
    return {std::move(text), cursor, cursor};
  }
  [[nodiscard]] bool collapsed() const { return selectionStart == selectionEnd; }
  [[nodiscard]] bool operator==(const EditValue&) const = default;
};

// One text-input filter: given the field's value before an edit and the edited value (as
// the filters before it left it), the value the field shows.
using InputFormatter =
    std::function<EditValue(const EditValue& oldValue, const EditValue& newValue)>;
using FormatterChain = std::vector<InputFormatter>;

// Runs a chain in order over one edit.
[[nodiscard]] EditValue applyFormatters(const FormatterChain& chain, const EditValue& oldValue,
                                        const EditValue& newValue);

// Keeps a DMS field in its layout: digits are typed over, a deleted digit becomes 0, typing
// at the end of a field goes on in the next. Edits that break the layout or the ranges
// (|degrees| at most 180, minutes and seconds below 60) leave the field as it was.
class DmsInputFormatter {
 public:
  static const QString pattern;
  [[nodiscard]] EditValue formatEditUpdate(const EditValue& oldValue,
                                           const EditValue& newValue) const;
};

// The formatter chains of the module's fields.
class Input {
 public:
  [[nodiscard]] static FormatterChain floatNumber(std::optional<double> max = {},
                                                  std::optional<double> min = {});
  [[nodiscard]] static QString floatNumberReg() { return QStringLiteral("\\d+(\\.\\d*)?"); }
  [[nodiscard]] static FormatterChain dms();
  [[nodiscard]] static FormatterChain projectName();
  [[nodiscard]] static FormatterChain projectDescription();

  // The toolkit's usual filters.
  [[nodiscard]] static InputFormatter lengthLimit(int maxLength);
  [[nodiscard]] static InputFormatter allow(const QRegularExpression& pattern);
  [[nodiscard]] static InputFormatter singleLine();
};

enum class CoordinateSystemNameValidationError { empty };

[[nodiscard]] inline std::optional<CoordinateSystemNameValidationError>
validateCoordinateSystemName(const QString& value) {
  if (value.isEmpty()) return CoordinateSystemNameValidationError::empty;
  return std::nullopt;
}

// The coordinate-system name of the editor as a validated form value.
using CoordinateSystemName =
    FormInput<CoordinateSystemNameValidationError, &validateCoordinateSystemName>;

}  // namespace kavo
