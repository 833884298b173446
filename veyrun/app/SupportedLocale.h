#pragma once

#include <vector>

#include <QString>

namespace veyrun {

// One of the app's selectable languages.
struct SupportedLocale {
  QString languageCode;  // "zh"
  QString countryCode;   // "CN", empty when none
  QString nativeName;    // as shown in the language menu

  // Language, "-", country: "zh-CN"; the language alone when there is no country.
  [[nodiscard]] QString languageTag() const;
  bool operator==(const SupportedLocale&) const = default;
};

// The selectable languages in menu order.
[[nodiscard]] const std::vector<SupportedLocale>& supportedLocales();
// The supported locale with the same language tag ("_" and "-" both separate),
// else English.
[[nodiscard]] SupportedLocale toSupportedLocale(const QString& languageTag);

}  // namespace veyrun
