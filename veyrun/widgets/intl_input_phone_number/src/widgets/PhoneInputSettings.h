#pragma once

#include <QString>
#include <QStringList>

#include <optional>

#include "widgets/intl_input_phone_number/src/utils/PhoneNumber.h"
#include "widgets/intl_input_phone_number/src/utils/SelectorConfig.h"

namespace veyrun {

// What the owner of a phone-number input sets; the looks (fonts, placeholder texts, keyboard)
// are properties of the QML control itself.
struct PhoneInputSettings {
  SelectorConfig selectorConfig;
  // Only its number, ISO code and tag are read; a new tag re-initialises the field.
  std::optional<PhoneNumber> initialNumber;
  // Shown under the field while the number is not valid, after the user's first edit.
  QString invalidMessage;
  double selectorErrorGap = 24;
  double selectorFieldGap = 12;
  // Most characters the user can put into the field, separators included.
  int maxLength = 15;
  bool enabled = true;
  bool formatWhileTyping = true;
  // Language of the country names in the list ("nb" and "nn" show the "no" names).
  QString languageCode;
  // The countries offered, as alpha-2 codes.
  QStringList countryCodes = defaultCountryCodes();

  // Every code of the country table but "UM", in table order.
  [[nodiscard]] static QStringList defaultCountryCodes();
};

}  // namespace veyrun
