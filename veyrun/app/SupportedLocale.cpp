/*
 * Matches a locale or a stored tag against a fixed list of selectable languages. The lookups
 * compare whole language tags in entryFor(), which wants exact, case-sensitive equality and
 * returns null on a miss. The callers then apply their own fallbacks, and these differ:
 * toSupportedLocale() gives English, findLocaleConfig() the first entry.
 */
#include "app/SupportedLocale.h"

#include <algorithm>

namespace veyrun {
namespace {

const LocaleConfig* entryFor(const QString& languageTag) {
  const auto& entries = supportedLocale();
  const auto it = std::find_if(entries.begin(), entries.end(), [&](const LocaleConfig& entry) {
    return entry.locale.languageTag() == languageTag;
  });
  return it == entries.end() ? nullptr : &*it;
}

}  // namespace

QString SupportedLocale::languageTag() const {
  QString tag = languageCode;
  for (const QString* part : {&scriptCode, &countryCode}) {
    if (!part->isEmpty()) tag += '-' + *part;
  }
  return tag;
}

const std::vector<LocaleConfig>& supportedLocale() {
  static const std::vector<LocaleConfig> entries{
      {{"de", ""}, QStringLiteral("Deutsch")},
      {{"en", ""}, QStringLiteral("English")},
      {{"es", ""}, QStringLiteral("Español")},
      {{"fr", ""}, QStringLiteral("Français")},
      {{"it", ""}, QStringLiteral("Italiano")},
      {{"ru", ""}, QStringLiteral("Русский")},
      {{"ar", ""}, QStringLiteral("عربي")},
      {{"uk", ""}, QStringLiteral("Українська")},
      {{"ko", ""}, QStringLiteral("한국인")},
      {{"ja", ""}, QStringLiteral("日本語")},
      {{"zh", "CN"}, QStringLiteral("中文简体")},
      {{"zh", "HK"}, QStringLiteral("中文繁體（香港）")},
      {{"zh", "TW"}, QStringLiteral("中文繁體（台灣）")},
  };
  return entries;
}

SupportedLocale toSupportedLocale(const SupportedLocale& locale) {
  if (const LocaleConfig* entry = entryFor(locale.languageTag())) return entry->locale;
  return {"en", ""};
}

SupportedLocale toSupportedLocale(const QString& languageTag) {
  QString tag = languageTag;
  tag.replace('_', '-');
  // The whole tag sits in languageCode, which is enough because only joined tags are compared:
  // "zh_CN" becomes "zh-CN", equals the tag of the entry {"zh", "CN"} and comes back split into
  // its two fields.
  return toSupportedLocale(SupportedLocale{tag, ""});
}

const LocaleConfig& findLocaleConfig(const SupportedLocale& locale) {
  if (const LocaleConfig* entry = entryFor(locale.languageTag())) return *entry;
  return supportedLocale().front();
}

}  // namespace veyrun
