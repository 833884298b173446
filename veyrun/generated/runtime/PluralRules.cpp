/*
 * Decides which plural form a count takes in a language and which case of a select fits a choice.
 * Both are pure functions; a language without an entry falls back to the rule that gives the
 * one-form to exactly 1.
 */
#include "generated/runtime/PluralRules.h"

#include <cmath>

namespace veyrun::l10n {
namespace {

enum class Rule { OnlyOne, ZeroAndOne, LastDigitOne, None };

Rule ruleOf(QStringView name) {
  qsizetype end = 0;
  while (end < name.size() && name[end] != u'_' && name[end] != u'-') ++end;
  const QStringView language = name.left(end);
  // The full name goes first, then the part before the separator: "en_US" matches nothing itself
  // and is found as "en".
  for (const QStringView candidate : {name, language}) {
    if (candidate == u"en" || candidate == u"de" || candidate == u"es" || candidate == u"it" ||
        candidate == u"ar") {
      return Rule::OnlyOne;
    }
    if (candidate == u"fr") return Rule::ZeroAndOne;
    if (candidate == u"ru" || candidate == u"uk") return Rule::LastDigitOne;
    if (candidate == u"ja" || candidate == u"ko" || candidate == u"zh") return Rule::None;
  }
  return Rule::None;
}

}  // namespace

bool takesOneForm(double count, QStringView localeName) {
  if (std::isnan(count) || count < 0) return false;
  if (count == 1.0) return true;
  // Only the last-digit rule needs this; 1.5 must not pass there, though the French rule accepts
  // it.
  const bool whole = std::isfinite(count) && count == std::floor(count);
  switch (ruleOf(localeName)) {
    case Rule::OnlyOne:
    case Rule::None:
      return false;
    case Rule::ZeroAndOne:
      // CLDR's French "one" covers 0 and every decimal below 2.
      return count < 2.0;
    case Rule::LastDigitOne: {
      if (!whole) return false;
      const double lastTwo = std::fmod(count, 100.0);
      // 1, 21 and 101 take the one-form; 11 and 111 end in 1 as well but are ruled out by their
      // last two digits.
      return std::fmod(count, 10.0) == 1.0 && lastTwo != 11.0;
    }
  }
  return false;
}

std::optional<qsizetype> selectCase(const QString& choice,
                                    std::initializer_list<QStringView> cases) {
  const auto indexOf = [&](QStringView name) -> std::optional<qsizetype> {
    qsizetype index = 0;
    for (const QStringView c : cases) {
      if (c == name) return index;
      ++index;
    }
    return std::nullopt;
  };
  if (auto exact = indexOf(choice)) return exact;
  const qsizetype dot = choice.lastIndexOf(u'.');
  if (dot >= 0) {
    // A qualified choice such as "Gender.male" is matched by "male" once the whole text has found
    // no case.
    if (auto bare = indexOf(QStringView(choice).mid(dot + 1))) return bare;
  }
  return indexOf(u"other");
}

}  // namespace veyrun::l10n
