/*
 * Answers which languages the app supports and hands loading, binding updates and QML registration
 * on to S and SQml. It keeps no state beyond one shared list of locales.
 */
#include "generated/l10n/AppLocalizationDelegate.h"

#include <algorithm>

#include "generated/l10n/S.h"
#include "generated/l10n/SQml.h"

namespace veyrun::l10n {

const std::vector<LocaleId>& AppLocalizationDelegate::supportedLocales() {
  // Built on the first call and kept to the program's end, so callers may hold the reference.
  static const std::vector<LocaleId> locales = [] {
    std::vector<LocaleId> list;
    for (const char* code : {"en", "ar", "de", "es", "fr", "it", "ja", "ko", "ru", "uk"}) {
      list.push_back(LocaleId::fromCodes(QString::fromLatin1(code)));
    }
    for (const char* country : {"CN", "HK", "TW"}) {
      list.push_back(LocaleId::fromCodes(QStringLiteral("zh"), {}, QString::fromLatin1(country)));
    }
    return list;
  }();
  return locales;
}

bool AppLocalizationDelegate::isSupported(const LocaleId& locale) const {
  const auto& all = supportedLocales();
  return std::any_of(all.begin(), all.end(), [&](const LocaleId& supported) {
    // Script and country play no part: "de" with country "AT" matches the plain "de" entry.
    return supported.languageCode == locale.languageCode;
  });
}

QCoro::Task<> AppLocalizationDelegate::load(LocaleId locale) const {
  co_await S::load(std::move(locale));
}

void AppLocalizationDelegate::notifyBindings() const {
  SQml::notifyLanguageChanged();
}

void AppLocalizationDelegate::registerQmlModule() const {
  SQml::registerQmlModule();
}

}  // namespace veyrun::l10n
