/*
 * Builds locale identifiers from codes or a QLocale and writes them out as text. Both factories
 * replace deprecated language and country codes, so "iw" with "IL" gives "he_IL" as textForm and
 * "he-IL" as languageTag.
 */
#include "generated/runtime/LocaleId.h"

#include <QHash>

namespace veyrun::l10n {
namespace {

// Deprecated codes as the IANA language subtag registry replaces them.
QString preferredLanguage(const QString& code) {
  static const QHash<QString, QString> replaced{
      {"iw", "he"}, {"in", "id"}, {"ji", "yi"}, {"jw", "jv"}, {"mo", "ro"}};
  // A code without a replacement comes back unchanged.
  return replaced.value(code, code);
}

QString preferredCountry(const QString& code) {
  static const QHash<QString, QString> replaced{{"BU", "MM"}, {"DD", "DE"}, {"FX", "FR"},
                                                {"TP", "TL"}, {"YD", "YE"}, {"ZR", "CD"}};
  return replaced.value(code, code);
}

QString joined(const LocaleId& locale, QChar separator) {
  QString text = locale.languageCode;
  if (!locale.scriptCode.isEmpty()) text += separator + locale.scriptCode;
  if (locale.countryCode && !locale.countryCode->isEmpty()) text += separator + *locale.countryCode;
  return text;
}

}  // namespace

LocaleId LocaleId::fromCodes(QString language, QString script, std::optional<QString> country) {
  if (country) country = preferredCountry(*country);
  return {preferredLanguage(language), std::move(script), std::move(country)};
}

LocaleId LocaleId::fromQLocale(const QLocale& locale) {
  const QString script =
      locale.script() == QLocale::AnyScript ? QString() : QLocale::scriptToCode(locale.script());
  // Stays unset for AnyTerritory instead of becoming an empty string, because loadName treats the
  // two differently.
  std::optional<QString> country;
  if (locale.territory() != QLocale::AnyTerritory) {
    country = QLocale::territoryToCode(locale.territory());
  }
  return fromCodes(QLocale::languageToCode(locale.language()), script, country);
}

QString LocaleId::textForm() const {
  return joined(*this, '_');
}

QString LocaleId::languageTag() const {
  return joined(*this, '-');
}

QString LocaleId::loadName() const {
  // A country that is set but empty drops the script too: "zh", "Hans" and "" give "zh", while an
  // unset country gives "zh_Hans".
  if (countryCode && countryCode->isEmpty()) return languageCode;
  return textForm();
}

}  // namespace veyrun::l10n
