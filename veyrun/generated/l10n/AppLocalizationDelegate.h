#pragma once

#include <vector>

#include "generated/runtime/LocalizationDelegate.h"

namespace veyrun::l10n {

// The localisation scope's delegate for the app's S; listed first.
class AppLocalizationDelegate : public LocalizationDelegate {
 public:
  // "en", "ar", "de", "es", "fr", "it", "ja", "ko", "ru", "uk", then zh with CN, HK and TW.
  [[nodiscard]] static const std::vector<LocaleId>& supportedLocales();

  // Compares the language code only: any Chinese locale is supported.
  [[nodiscard]] bool isSupported(const LocaleId& locale) const override;
  [[nodiscard]] QCoro::Task<> load(LocaleId locale) const override;
  void notifyBindings() const override;
  void registerQmlModule() const override;
};

}  // namespace veyrun::l10n
