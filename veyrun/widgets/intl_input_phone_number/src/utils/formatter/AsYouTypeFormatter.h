#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

#include "widgets/intl_input_phone_number/src/utils/phone_number/PhoneNumberUtil.h"

namespace veyrun {

// A text field's editing value: the text and its selection (a caret when both ends agree; -1
// for no selection).
struct TextFieldValue {
  QString text;
  int selectionBase = -1;
  int selectionExtent = -1;

  [[nodiscard]] static TextFieldValue withCaret(QString text, int caret) {
    return {std::move(text), caret, caret};
  }
  [[nodiscard]] int selectionEnd() const { return std::max(selectionBase, selectionExtent); }
  bool operator==(const TextFieldValue&) const = default;
};

// Groups the national number the way the phone-number service formats it while the user types.
// Every edit goes through at once; a growing edit asks the service, and its answer reaches
// `onFormatted` without the dial code, only while the field still shows that edit's text.
class AsYouTypeFormatter {
 public:
  using Formatted = std::function<void(const TextFieldValue&)>;
  using FieldText = std::function<QString()>;

  // `fieldText` reads the field's text at the time an answer arrives. The dial code is in the
  // table's form ("+86", "+1684"); both codes are empty when no country is selected.
  AsYouTypeFormatter(QString dialCode, QString isoCode, PhoneNumberUtil util, FieldText fieldText,
                     Formatted onFormatted);
  // Answers still on their way are dropped.
  ~AsYouTypeFormatter();
  AsYouTypeFormatter(const AsYouTypeFormatter&) = delete;
  AsYouTypeFormatter& operator=(const AsYouTypeFormatter&) = delete;

  // The value the field takes now: always `newValue` as it is.
  TextFieldValue formatEditUpdate(const TextFieldValue& oldValue, const TextFieldValue& newValue);

  // The service's formatted form of `text`; the empty text when the service fails, none for an
  // answer without content.
  [[nodiscard]] QCoro::Task<std::optional<QString>> formatAsYouType(QString text) const;

  // The formatted text without the dial code.
  [[nodiscard]] QString parsePhoneNumber(const QString& formatted) const;

  [[nodiscard]] static bool isPartOfNorthAmericanNumberingPlan(const QString& dialCode);

  // The value to show for the answer `formatted` to the edit that left `edited`; none when
  // nothing is to be applied.
  [[nodiscard]] std::optional<TextFieldValue> formattedValue(
      const std::optional<QString>& formatted, const TextFieldValue& edited) const;

 private:
  struct Shared;
  static QCoro::Task<> formatAndApply(std::weak_ptr<Shared> shared, TextFieldValue edited);

  std::shared_ptr<Shared> shared;
};

}  // namespace veyrun
