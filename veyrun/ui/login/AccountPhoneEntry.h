#pragma once

#include <optional>

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include "widgets/intl_input_phone_number/src/utils/PhoneNumber.h"
#include "widgets/intl_input_phone_number/src/utils/phone_number/PhoneNumberUtil.h"

namespace veyrun {

class Global;
class InputWidgetState;
class LoginPageLayout;

// The account screens' phone number field: the input's state, made as a child of the screen's
// view, the number last entered and whether it passed; each entry is kept in the shared
// layout. A member of the view; it stops listening when it goes. UI thread only.
class AccountPhoneEntry {
 public:
  AccountPhoneEntry(LoginPageLayout& layout, Global& global, PhoneNumberUtil util,
                    PhoneNumber start, QObject* owner);
  ~AccountPhoneEntry();
  AccountPhoneEntry(const AccountPhoneEntry&) = delete;
  AccountPhoneEntry& operator=(const AccountPhoneEntry&) = delete;

  // What QML binds the phone field to.
  [[nodiscard]] InputWidgetState* widget() const;
  [[nodiscard]] const std::optional<PhoneNumber>& number() const { return entered; }
  [[nodiscard]] bool valid() const { return enteredValid; }

 private:
  std::optional<PhoneNumber> entered;
  bool enteredValid = false;
  QPointer<InputWidgetState> input;
  QMetaObject::Connection numbers;
  QMetaObject::Connection validations;
};

}  // namespace veyrun
