/*
 * Works out which spelling of a language name a catalogue family knows. The functions are plain
 * string work without shared state; resolveLocaleName feeds the asked name through the others and
 * offers each result to the caller's test, from the exact spelling to the exchanged codes.
 */
#include "generated/runtime/LocaleNames.h"

#include <array>
#include <utility>

namespace veyrun::l10n {
namespace {

bool isSeparator(QChar c) {
  return c == '-' || c == '_';
}

// Index 2 first, then 3, as the name rules look for the separator.
qsizetype separatorIndex(const QString& name) {
  if (name.size() > 2 && isSeparator(name[2])) return 2;
  if (name.size() > 3 && isSeparator(name[3])) return 3;
  return -1;
}

}  // namespace

QString canonicalLocaleName(const QString& name) {
  if (name == QLatin1String("C")) return QStringLiteral("en_ISO");
  if (name.size() <= 4) return name;
  const qsizetype at = separatorIndex(name);
  if (at < 0) return name;
  const QString after = name.mid(at + 1);
  // Fewer than four characters after the separator are upper-cased like a country, so "pt-br"
  // gives "pt_BR"; a longer rest keeps its case, so "zh-Hant" gives "zh_Hant".
  return name.left(at) + '_' + (after.size() < 4 ? after.toUpper() : after);
}

QString shortLocaleName(const QString& name) {
  const qsizetype at = separatorIndex(name);
  if (at >= 0) return name.left(at).toLower();
  return name.size() <= 3 ? name.toLower() : name;
}

QString exchangedLocaleName(const QString& name) {
  static const std::array<std::pair<QLatin1String, QLatin1String>, 4> pairs{{
      {QLatin1String("iw"), QLatin1String("he")},
      {QLatin1String("fil"), QLatin1String("tl")},
      {QLatin1String("id"), QLatin1String("in")},
      {QLatin1String("no"), QLatin1String("nb")},
  }};
  for (const auto& [a, b] : pairs) {
    if (name == a) return b;
    if (name == b) return a;
  }
  return name;
}

std::optional<QString> resolveLocaleName(const QString& name,
                                         const std::function<bool(const QString&)>& test) {
  const QString canonical = canonicalLocaleName(name);
  const QString shortName = shortLocaleName(name);
  // For "iw-IL" the test sees "iw-IL", "iw_IL", "iw", "iw-IL" again, "he" and "iw_IL" again: the
  // exchange matches whole names only, so the short form is what reaches "he".
  for (const QString& candidate :
       {name, canonical, shortName, exchangedLocaleName(name), exchangedLocaleName(shortName),
        exchangedLocaleName(canonical)}) {
    if (test(candidate)) return candidate;
  }
  return std::nullopt;
}

}  // namespace veyrun::l10n
