/*
 * Creates the phone input for an account form and copies each number it reports into the shared
 * layout, both as a number and as text. A form built later on the same layout can start from that
 * number.
 */
#include "ui/login/AccountPhoneEntry.h"

#include "app/Global.h"
#include "app/Messages.h"
#include "ui/login/LoginPageLayout.h"
#include "widgets/intl_input_phone_number/src/widgets/InputWidgetState.h"

namespace veyrun {

AccountPhoneEntry::AccountPhoneEntry(LoginPageLayout& layout, Global& global, PhoneNumberUtil util,
                                     PhoneNumber start, QObject* owner) {
  PhoneInputSettings settings;
  settings.selectorConfig.selectorKind = PhoneInputSelectorType::DIALOG;
  settings.selectorConfig.selectorInField = true;
  settings.initialNumber = std::move(start);
  settings.invalidMessage = Messages::text("loginPageFormNotePhone", "Wrong phone number");
  // Without a chosen locale the input falls back to English.
  settings.languageCode = global.locale() ? global.locale()->languageCode : QStringLiteral("en");
  input = new InputWidgetState(std::move(settings), std::move(util), owner);
  // The lambda uses this entry and the layout, while the connection's context is the owner, so the
  // owner's life alone does not protect the entry.
  numbers = QObject::connect(input, &InputWidgetState::numberChanged, owner,
                             [this, &layout](const PhoneNumber& number) {
                               entered = number;
                               layout.setCurrentPhoneNumber(number);
                               layout.setPhoneText(LoginPageLayout::getActualPhoneNumber(number));
                             });
  validations = QObject::connect(input, &InputWidgetState::numberValidated, owner,
                                 [this](bool passed) { enteredValid = passed; });
}

// Cuts both connections because the input can outlive this entry and would otherwise call into a
// destroyed object.
AccountPhoneEntry::~AccountPhoneEntry() {
  QObject::disconnect(numbers);
  QObject::disconnect(validations);
}

InputWidgetState* AccountPhoneEntry::widget() const {
  return input;
}

}  // namespace veyrun
