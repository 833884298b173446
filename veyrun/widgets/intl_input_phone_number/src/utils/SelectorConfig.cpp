/*
 * Gives each selector kind its qualified name as text.
 */
#include "widgets/intl_input_phone_number/src/utils/SelectorConfig.h"

namespace veyrun {

QString toString(PhoneInputSelectorType kind) {
  switch (kind) {
    case PhoneInputSelectorType::DROPDOWN:
      return QStringLiteral("PhoneInputSelectorType.DROPDOWN");
    case PhoneInputSelectorType::BOTTOM_SHEET:
      return QStringLiteral("PhoneInputSelectorType.BOTTOM_SHEET");
    case PhoneInputSelectorType::DIALOG:
      return QStringLiteral("PhoneInputSelectorType.DIALOG");
  }
  // Reached just for a value that is no enumerator, such as a cast integer; the result is a null
  // string.
  return {};
}

}  // namespace veyrun
