#pragma once

#include <vector>

#include <QString>

namespace veyrun {

// A locale as the app keeps and stores it.
struct SupportedLocale {
  QString languageCode;     // "zh"; a restored preference may hold a whole tag here ("zh-CN")
  QString countryCode;      // "CN", empty when none
  QString scriptCode = {};  // empty for every selectable language

  // Language, script and country joined by "-", each only where not empty: "zh-CN".
  [[nodiscard]] QString languageTag() const;
  bool operator==(const SupportedLocale&) const = default;
};

// One selectable language: its locale and its name in that language.
struct LocaleConfig {
  SupportedLocale locale;
  QString name;
};

// The 13 selectable languages in menu order, built once and never changed, so
// callers may compare entries by address.
[[nodiscard]] const std::vector<LocaleConfig>& supportedLocale();

// The `locale` of the entry whose language tag equals the locale's (whole tags:
// de-DE matches nothing), else English without a country.
[[nodiscard]] SupportedLocale toSupportedLocale(const SupportedLocale& locale);
// The same for a stored language tag; "_" and "-" both separate.
[[nodiscard]] SupportedLocale toSupportedLocale(const QString& languageTag);
// The entry whose language tag equals the locale's, else the list's first (German).
[[nodiscard]] const LocaleConfig& findLocaleConfig(const SupportedLocale& locale);

}  // namespace veyrun
