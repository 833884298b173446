#include "app/SupportedLocale.h"

namespace veyrun {

QString SupportedLocale::languageTag() const {
  return countryCode.isEmpty() ? languageCode : languageCode + '-' + countryCode;
}

const std::vector<SupportedLocale>& supportedLocales() {
  static const std::vector<SupportedLocale> locales{
      {"de", "", QStringLiteral("Deutsch")},
      {"en", "", QStringLiteral("English")},
      {"es", "", QStringLiteral("Español")},
      {"fr", "", QStringLiteral("Français")},
      {"it", "", QStringLiteral("Italiano")},
      {"ru", "", QStringLiteral("Русский")},
      {"ar", "", QStringLiteral("عربي")},
      {"uk", "", QStringLiteral("Українська")},
      {"ko", "", QStringLiteral("한국인")},
      {"ja", "", QStringLiteral("日本語")},
      {"zh", "CN", QStringLiteral("中文简体")},
      {"zh", "HK", QStringLiteral("中文繁體（香港）")},
      {"zh", "TW", QStringLiteral("中文繁體（台灣）")},
  };
  return locales;
}

SupportedLocale toSupportedLocale(const QString& languageTag) {
  QString tag = languageTag;
  tag.replace('_', '-');
  for (const auto& locale : supportedLocales()) {
    if (locale.languageTag() == tag) return locale;
  }
  return {"en", "", QStringLiteral("English")};
}

}  // namespace veyrun
