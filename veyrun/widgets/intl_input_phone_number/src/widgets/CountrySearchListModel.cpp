/*
 * Filters a fixed set of countries by a search text and offers the result to QML as a flat list.
 * Each new text goes through `filterCountries`, which builds `filteredCountries` afresh from the
 * untouched `countryList`, so a shorter query brings rows back. Row numbers are positions in the
 * filtered list and hold only until the next search, which is why a pick leaves the model as an
 * alpha-2 code.
 */
#include "widgets/intl_input_phone_number/src/widgets/CountrySearchListModel.h"

#include "widgets/intl_input_phone_number/src/utils/test/TestHelper.h"
#include "widgets/intl_input_phone_number/src/widgets/CountryItemLabel.h"

namespace veyrun {

// `filteredCountries` is computed from the other three members, so it must stay declared after
// them. `search` is still empty here, which lists all countries.
CountrySearchListModel::CountrySearchListModel(QList<Country> countries,
                                               std::optional<QString> language, QObject* parent)
    : QAbstractListModel(parent),
      countryList(std::move(countries)),
      languageCode(std::move(language)),
      filteredCountries(filterCountries(countryList, search, languageCode)) {}

int CountrySearchListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : count();
}

QVariant CountrySearchListModel::data(const QModelIndex& index, int role) const {
  // Turns away indexes of another model, with a parent or past the last row, so `at()` below stays
  // in range.
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
    return {};
  const Country& country = filteredCountries.at(index.row());
  switch (role) {
    case NameRole:
      return getCountryName(country, languageCode);
    case DialCodeRole:
      return country.dialCode().value_or(QString());
    case PaddedDialCodeRole:
      return CountryItemLabel::dialCodeText(country, true);
    case Alpha2CodeRole:
      return country.alpha2Code().value_or(QString());
    case ItemKeyRole:
      return TestHelper::countryItemKeyValue(country.alpha2Code().value_or(QString()));
    case FlagSourceRole:
      return CountryItemLabel::flagSource(country);
    case RoundFlagSourceRole:
      return CountryItemLabel::roundFlagSource(country);
    default:
      return {};
  }
}

QHash<int, QByteArray> CountrySearchListModel::roleNames() const {
  return {{NameRole, "name"},
          {DialCodeRole, "dialCode"},
          {PaddedDialCodeRole, "paddedDialCode"},
          {Alpha2CodeRole, "alpha2Code"},
          {ItemKeyRole, "itemKey"},
          {FlagSourceRole, "flagSource"},
          {RoundFlagSourceRole, "roundFlagSource"}};
}

void CountrySearchListModel::setSearchText(const QString& text) {
  if (text == search) return;
  search = text;
  // Taken before the reset so that `countChanged` fires just when the number of rows differs:
  // going from "fr" to "fr " resets the model but finds the same rows.
  const int before = count();
  beginResetModel();
  filteredCountries = filterCountries(countryList, search, languageCode);
  endResetModel();
  emit searchTextChanged();
  if (count() != before) emit countChanged();
}

void CountrySearchListModel::pick(int row) {
  if (row < 0 || row >= count()) return;
  emit picked(filteredCountries.at(row).alpha2Code().value_or(QString()));
}

int CountrySearchListModel::rowOf(const QString& alpha2Code) const {
  // A country without a code never matches, not even an empty `alpha2Code`, and one hidden by the
  // search is not found.
  for (qsizetype row = 0; row < filteredCountries.size(); ++row)
    if (filteredCountries.at(row).alpha2Code() == alpha2Code) return int(row);
  return -1;
}

std::optional<Country> CountrySearchListModel::country(const QString& alpha2Code) const {
  const int row = rowOf(alpha2Code);
  if (row < 0) return std::nullopt;
  return filteredCountries.at(row);
}

QString CountrySearchListModel::getCountryName(const Country& country,
                                               const std::optional<QString>& languageCode) {
  const QString name = country.name().value_or(QString());
  if (!languageCode || !country.nameTranslations()) return name;
  // `value` gives an empty string for a missing key, so absent and blank translations share one
  // fallback.
  const QString translated = country.nameTranslations()->value(*languageCode);
  return translated.isEmpty() ? name : translated;
}

QList<Country> CountrySearchListModel::filterCountries(const QList<Country>& countryList,
                                                       const QString& query,
                                                       const std::optional<QString>& languageCode) {
  const QString wanted = query.trimmed().toLower();
  if (wanted.isEmpty()) return countryList;
  QList<Country> found;
  for (const Country& country : countryList) {
    // `wanted` is not empty here, so a field the country lacks, read as an empty string, cannot
    // match. For example, "fr" finds "FRA" by its start and "South Africa" by its name.
    const bool matches = country.alpha3Code().value_or(QString()).toLower().startsWith(wanted) ||
                         country.name().value_or(QString()).toLower().contains(wanted) ||
                         getCountryName(country, languageCode).toLower().contains(wanted) ||
                         country.dialCode().value_or(QString()).contains(wanted);
    if (matches) found.append(country);
  }
  return found;
}

}  // namespace veyrun
