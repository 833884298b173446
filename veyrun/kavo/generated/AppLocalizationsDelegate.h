#pragma once

#include <functional>

#include "generated/runtime/LocalizationDelegate.h"

namespace kavo::l10n {

using veyrun::l10n::LocaleId;

// The localisation scope's delegate for the RTK module's S.
class AppLocalizationsDelegate : public veyrun::l10n::LocalizationDelegate {
 public:
  // "en", "zh", "it", "de", "es", "ar", "fr", "ja", "ko", "ru", "uk".
  [[nodiscard]] static const std::vector<QString>& supportedLanguageCodes();

  [[nodiscard]] bool isSupported(const LocaleId& locale) const override;
  [[nodiscard]] QCoro::Task<> load(LocaleId locale) const override;
  void notifyBindings() const override;
  void registerQmlModule() const override;
};

// The module's S::load in the form the app's message seam starts it.
[[nodiscard]] std::function<QCoro::Task<>(LocaleId)> moduleLoad();

}  // namespace kavo::l10n
