/*
 * Connects the localisation scope to the module's generated texts by passing loading, change
 * notices and QML registration on to S and SQml.
 */
#include "kavo/generated/AppLocalizationsDelegate.h"

#include <algorithm>

#include "kavo/generated/l10n/S.h"
#include "kavo/generated/l10n/SQml.h"

namespace kavo::l10n {

const std::vector<QString>& AppLocalizationsDelegate::supportedLanguageCodes() {
  static const std::vector<QString> codes{"en", "zh", "it", "de", "es", "ar",
                                          "fr", "ja", "ko", "ru", "uk"};
  return codes;
}

bool AppLocalizationsDelegate::isSupported(const LocaleId& locale) const {
  const auto& codes = supportedLanguageCodes();
  // Only the language code decides; the rest of the locale is not looked at.
  return std::find(codes.begin(), codes.end(), locale.languageCode) != codes.end();
}

QCoro::Task<> AppLocalizationsDelegate::load(LocaleId locale) const {
  co_await S::load(std::move(locale));
}

void AppLocalizationsDelegate::notifyBindings() const {
  SQml::notifyLanguageChanged();
}

void AppLocalizationsDelegate::registerQmlModule() const {
  SQml::registerQmlModule();
}

std::function<QCoro::Task<>(LocaleId)> moduleLoad() {
  // The locale comes by value so that it lives in the coroutine's frame while the load is
  // suspended.
  return [](LocaleId locale) -> QCoro::Task<> { co_await S::load(std::move(locale)); };
}

}  // namespace kavo::l10n
