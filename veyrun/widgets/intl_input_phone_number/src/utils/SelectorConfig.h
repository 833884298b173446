#pragma once

#include <QString>

#include <optional>

namespace veyrun {

// How the country selector looks and opens.
enum class PhoneInputSelectorType { DROPDOWN, BOTTOM_SHEET, DIALOG };

// "PhoneInputSelectorType." and the value's name.
[[nodiscard]] QString toString(PhoneInputSelectorType kind);

// The country selector's settings.
struct SelectorConfig {
  PhoneInputSelectorType selectorKind = PhoneInputSelectorType::DROPDOWN;
  bool flagsShown = true;
  bool emojiFlags = false;
  // The selector sits inside the text field instead of beside it.
  bool selectorInField = false;
  // Width of the space before the flag in the selector's own item; none is no space.
  std::optional<double> leadingGap;
  bool padDialCode = false;

  bool operator==(const SelectorConfig&) const = default;
};

}  // namespace veyrun
