/*
 * Connects the shell's Messages to the generated catalogues. Look-ups by key go straight to S,
 * while a language change runs one loader that starts the loads of all families and the
 * localisation scope together and finishes when each has finished. The loader owns the scope and
 * the list of loads, so both live as long as it does.
 */
#include "generated/l10n/MessageSeam.h"

#include <memory>

#include "app/Messages.h"
#include "generated/l10n/AppLocalizationDelegate.h"
#include "generated/l10n/S.h"

namespace veyrun::l10n {
namespace {

// Both families answer, the app's first; a key neither has gives none.
class RegistryLookup : public veyrun::MessageLookup {
 public:
  [[nodiscard]] std::optional<QString> find(const QString& key) const override {
    return S::lookupByName(key);
  }
  [[nodiscard]] std::optional<QString> find(const QString& key,
                                            const QVariantList& args) const override {
    return S::lookupByName(key, args);
  }
};

}  // namespace

LocaleId localeIdOf(const SupportedLocale& locale) {
  // An empty country is left out of the call, not passed on as an empty code.
  if (locale.countryCode.isEmpty()) {
    return LocaleId::fromCodes(locale.languageCode, locale.scriptCode);
  }
  return LocaleId::fromCodes(locale.languageCode, locale.scriptCode, locale.countryCode);
}

void installMessageSeam(std::vector<std::function<QCoro::Task<>(LocaleId)>> moduleLoads,
                        std::vector<const LocalizationDelegate*> moduleDelegates,
                        std::vector<LocalisationScope::Notifier> notifiers) {
  // Static because the scope keeps plain pointers: the app's delegate, like those in
  // moduleDelegates, must outlive it.
  static const AppLocalizationDelegate appDelegate;
  std::vector<const LocalizationDelegate*> delegates{&appDelegate};
  delegates.insert(delegates.end(), moduleDelegates.begin(), moduleDelegates.end());
  // Registration comes before the list is moved into the scope, which leaves it unusable here.
  for (const LocalizationDelegate* delegate : delegates) delegate->registerQmlModule();
  auto scope = std::make_shared<LocalisationScope>(std::move(delegates), std::move(notifiers));
  auto loads =
      std::make_shared<std::vector<std::function<QCoro::Task<>(LocaleId)>>>(std::move(moduleLoads));

  veyrun::Messages::install(std::make_shared<RegistryLookup>());
  veyrun::Messages::installLoader([scope, loads](SupportedLocale selected) -> QCoro::Task<> {
    const LocaleId locale = localeIdOf(selected);
    // Tasks start when made: the app's load, then the module's, then the scope's.
    std::vector<QCoro::Task<>> started;
    // The locale is a parameter, so the coroutine holds its own copy. A capture would die with the
    // temporary lambda at the end of this statement.
    started.push_back([](LocaleId l) -> QCoro::Task<> { co_await S::load(std::move(l)); }(locale));
    for (const auto& load : *loads) started.push_back(load(locale));
    started.push_back(scope->setLocale(locale));
    for (QCoro::Task<>& task : started) co_await task;
  });
}

}  // namespace veyrun::l10n
