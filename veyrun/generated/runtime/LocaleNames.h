#pragma once

#include <functional>
#include <optional>

#include <QString>

namespace veyrun::l10n {

// The name rules shared by every catalogue family: canonical form, short form,
// the old/new language code exchange and resolution against a test.

// "C" becomes "en_ISO"; "zh-cn" becomes "zh_CN"; names of at most four
// characters and names without a separator at index 2 or 3 stay as they are.
[[nodiscard]] QString canonicalLocaleName(const QString& name);
// The part before a separator at index 2 or 3, lower-cased; a name of at most
// three characters lower-cased; any other name unchanged.
[[nodiscard]] QString shortLocaleName(const QString& name);
// Swaps "iw"/"he", "fil"/"tl", "id"/"in", "no"/"nb"; any other name unchanged.
[[nodiscard]] QString exchangedLocaleName(const QString& name);
// The first candidate (the name, canonical, short, exchanged, short exchanged,
// canonical exchanged) that passes `test`, none when no candidate does.
[[nodiscard]] std::optional<QString> resolveLocaleName(
    const QString& name, const std::function<bool(const QString&)>& test);

}  // namespace veyrun::l10n
