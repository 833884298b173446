#pragma once

#include <initializer_list>
#include <optional>

#include <QString>
#include <QStringView>

namespace veyrun::l10n {

// Whether `count` takes the one-form under the rules of `localeName` (looked up
// by the name, then by its language part). A count of exactly 1 always does;
// negative counts and NaN never do; a language without rules has no one-form
// besides 1.
[[nodiscard]] bool takesOneForm(double count, QStringView localeName);

// The index of the case a select picks for `choice`: the case named like the
// choice, else like the part after its last ".", else "other"; none when no
// case fits.
[[nodiscard]] std::optional<qsizetype> selectCase(const QString& choice,
                                                  std::initializer_list<QStringView> cases);

}  // namespace veyrun::l10n
