/*
 * Turns a JSON row into a country value, or into an error code that says what was wrong with the
 * row. Country::fromJson() reads the texts and translations through the helpers, which separate an
 * absent value from one of the wrong type, and builds the country only when every part has passed.
 * Equality and hash rest on the same three codes, and both must change together.
 */
#include "widgets/intl_input_phone_number/src/models/Country.h"

#include <QHashFunctions>

namespace veyrun {

namespace {

// A missing key and a null both mean "absent"; anything else but a text is an error.
Result<std::optional<QString>, CountryErrorCode> countryText(const QJsonObject& row,
                                                             const QString& key) {
  const QJsonValue value = row.value(key);
  if (value.isUndefined() || value.isNull()) return std::optional<QString>{};
  if (!value.isString()) return failure(CountryErrorCode::NotText, key);
  return std::optional<QString>{value.toString()};
}

// A missing, null or empty object all give "no translations", so a present map has at least one
// entry. One entry that is not text fails the whole row, with its key in the error.
Result<std::optional<Country::Translations>, CountryErrorCode> countryTranslations(
    const QJsonObject& row) {
  const QJsonValue value = row.value(QStringLiteral("nameTranslations"));
  if (value.isUndefined() || value.isNull()) return std::optional<Country::Translations>{};
  if (!value.isObject()) return failure(CountryErrorCode::BadTranslations);
  const QJsonObject entries = value.toObject();
  if (entries.isEmpty()) return std::optional<Country::Translations>{};
  Country::Translations translations;
  for (auto entry = entries.begin(); entry != entries.end(); ++entry) {
    if (!entry.value().isString()) return failure(CountryErrorCode::BadTranslations, entry.key());
    translations.insert(entry.key(), entry.value().toString());
  }
  return std::optional<Country::Translations>{std::move(translations)};
}

// For printing only: an absent text and the text "null" look the same.
QString textOrNull(const std::optional<QString>& text) {
  return text ? *text : QStringLiteral("null");
}

}  // namespace

Result<Country, CountryErrorCode> Country::fromJson(const QJsonObject& row) {
  auto name = countryText(row, QStringLiteral("en_short_name"));
  auto alpha2 = countryText(row, QStringLiteral("alpha_2_code"));
  auto alpha3 = countryText(row, QStringLiteral("alpha_3_code"));
  auto dial = countryText(row, QStringLiteral("dial_code"));
  // The two-letter code is judged first, so a row without it that also has a numeric dial_code
  // reports MissingAlpha2Code, not NotText.
  if (!alpha2) return tl::unexpected(alpha2.error());
  if (!alpha2->has_value()) return failure(CountryErrorCode::MissingAlpha2Code);
  // Pointers avoid copying the results, which are moved into the country below.
  for (const auto* text : {&name, &alpha3, &dial}) {
    if (!*text) return tl::unexpected(text->error());
  }
  auto translations = countryTranslations(row);
  if (!translations) return tl::unexpected(translations.error());

  Country country;
  country.nameText = std::move(*name);
  country.alpha2 = std::move(*alpha2);
  country.alpha3 = std::move(*alpha3);
  country.dial = std::move(*dial);
  // Reads the member, since the local was moved from above; the earlier check guarantees a value.
  // "DE" gives "assets/flags/de.png".
  country.flag =
      QStringLiteral("assets/flags/") + country.alpha2->toLower() + QStringLiteral(".png");
  country.translations = std::move(*translations);
  return country;
}

QString Country::toString() const {
  // One arg() call fills all four places in a single pass, so a "%2" inside a name is not replaced
  // in turn.
  return QStringLiteral("[Country] { name: %1, alpha2: %2, alpha3: %3, dialCode: %4 }")
      .arg(textOrNull(nameText), textOrNull(alpha2), textOrNull(alpha3), textOrNull(dial));
}

// Name and translations are ignored, and an absent code equals only another absent one.
bool Country::operator==(const Country& other) const {
  return alpha2 == other.alpha2 && alpha3 == other.alpha3 && dial == other.dial;
}

size_t qHash(const Country& country, size_t seed) noexcept {
  // An absent code hashes apart from an empty one, as equality tells them apart too.
  const auto part = [](const std::optional<QString>& text) {
    return text ? qHash(*text) : size_t{0x9e3779b9};
  };
  return qHashMulti(seed, part(country.alpha2Code()), part(country.alpha3Code()),
                    part(country.dialCode()));
}

}  // namespace veyrun
