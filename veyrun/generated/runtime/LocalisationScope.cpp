#include "generated/runtime/LocalisationScope.h"

namespace veyrun::l10n {

LocalisationScope::LocalisationScope(std::vector<const LocalizationDelegate*> delegates,
                                     std::vector<Notifier> notifiers)
    : delegates(std::move(delegates)), notifiers(std::move(notifiers)) {}

QCoro::Task<> LocalisationScope::setLocale(LocaleId locale) {
  const quint64 request = ++lastRequest;
  current = locale;
  // Start every load before awaiting any, as the toolkit does.
  std::vector<QCoro::Task<>> loads;
  for (const LocalizationDelegate* delegate : delegates) {
    if (delegate->isSupported(locale)) loads.push_back(delegate->load(locale));
  }
  for (QCoro::Task<>& load : loads) co_await load;
  if (request != lastRequest) co_return;
  // Every family re-evaluates, a non-supporting one too: it reads the new
  // current language name all the same.
  for (const LocalizationDelegate* delegate : delegates) delegate->notifyBindings();
  for (const Notifier& notify : notifiers) notify();
}

}  // namespace veyrun::l10n
