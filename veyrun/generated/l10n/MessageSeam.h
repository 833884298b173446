#pragma once

#include <functional>
#include <vector>

#include <qcoro/qcorotask.h>

#include "app/SupportedLocale.h"
#include "generated/runtime/LocaleId.h"
#include "generated/runtime/LocalisationScope.h"
#include "generated/runtime/LocalizationDelegate.h"

namespace veyrun::l10n {

// The locale of a selectable language as the catalogues read it.
[[nodiscard]] LocaleId localeIdOf(const SupportedLocale& locale);

// Fills the shell's Messages seam: look-ups by key for code without a screen,
// and a language change that starts the app's and the further families' loads
// without waiting for either, then runs the localisation scope over the app's
// delegate and `moduleDelegates`, and tells their bindings and `notifiers` once
// all loads are done. Registers every family's QML module.
// Call once at start, before the first language change.
void installMessageSeam(std::vector<std::function<QCoro::Task<>(LocaleId)>> moduleLoads,
                        std::vector<const LocalizationDelegate*> moduleDelegates,
                        std::vector<LocalisationScope::Notifier> notifiers = {});

}  // namespace veyrun::l10n
