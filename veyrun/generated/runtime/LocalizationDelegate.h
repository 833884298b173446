#pragma once

#include <qcoro/qcorotask.h>

#include "generated/runtime/LocaleId.h"

namespace veyrun::l10n {

// A family's delegate for the localisation scope: which locales it serves and
// how it loads them.
class LocalizationDelegate {
 public:
  virtual ~LocalizationDelegate() = default;
  [[nodiscard]] virtual bool isSupported(const LocaleId& locale) const = 0;
  [[nodiscard]] virtual QCoro::Task<> load(LocaleId locale) const = 0;
  // The scope reloads on a locale change only, never because a delegate was rebuilt.
  [[nodiscard]] virtual bool shouldReload(const LocalizationDelegate& /*previous*/) const {
    return false;
  }
  // Tells the family's QML bindings to re-evaluate; the scope calls it once
  // every load of a change has completed.
  virtual void notifyBindings() const {}
  // Makes the family's QML module importable.
  virtual void registerQmlModule() const {}
};

}  // namespace veyrun::l10n
