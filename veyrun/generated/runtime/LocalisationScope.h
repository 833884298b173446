#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

#include "generated/runtime/LocaleId.h"
#include "generated/runtime/LocalizationDelegate.h"

namespace veyrun::l10n {

// The toolkit's part of a language change: asks each delegate, in order,
// whether it supports the locale, runs the load of each one that does, waits
// for all of them and only then tells the bindings (each delegate's, then the
// extra notifiers). UI thread only.
class LocalisationScope {
 public:
  using Notifier = std::function<void()>;

  // `delegates` outlive the scope; `notifiers` run once every load of a change is done.
  LocalisationScope(std::vector<const LocalizationDelegate*> delegates,
                    std::vector<Notifier> notifiers);

  // Completes when the loads for `locale` are done. The bindings are told only
  // for the change asked for last; an overtaken change tells nobody.
  [[nodiscard]] QCoro::Task<> setLocale(LocaleId locale);
  [[nodiscard]] const std::optional<LocaleId>& locale() const { return current; }

 private:
  std::vector<const LocalizationDelegate*> delegates;
  std::vector<Notifier> notifiers;
  std::optional<LocaleId> current;
  quint64 lastRequest = 0;
};

}  // namespace veyrun::l10n
