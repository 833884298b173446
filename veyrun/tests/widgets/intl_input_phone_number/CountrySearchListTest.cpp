// The country selector's texts and keys, and the search list over the real country table.

#include <gtest/gtest.h>

#include <QJsonObject>
#include <QSignalSpy>

#include "widgets/intl_input_phone_number/src/providers/CountryProvider.h"
#include "widgets/intl_input_phone_number/src/utils/SelectorConfig.h"
#include "widgets/intl_input_phone_number/src/utils/test/TestHelper.h"
#include "widgets/intl_input_phone_number/src/widgets/CountryItemLabel.h"
#include "widgets/intl_input_phone_number/src/widgets/CountrySearchListModel.h"

namespace veyrun {
namespace {

// A country without an alpha-2 code shows up as "?", so it still counts in the comparison instead
// of vanishing from the list.
QStringList searchCodesOf(const QList<Country>& countries) {
  QStringList codes;
  for (const Country& country : countries) codes.append(country.alpha2Code().value_or("?"));
  return codes;
}

Country listCountryFrom(const QJsonObject& row) {
  auto country = Country::fromJson(row);
  EXPECT_TRUE(country.has_value());
  return *country;
}

TEST(CountrySearchList, SearchFindsByAlpha3PrefixNameShownNameAndDialCode) {
  // An empty list of codes selects the whole table, not nothing.
  const QList<Country> table = CountryProvider::getCountriesData({});
  struct Row {
    const char* query;
    const char* language;
    QStringList expected;
  };
  // The query is trimmed and its case ignored, so " chn " finds the alpha-3 code CHN. "cn" finds
  // nothing because alpha-3 codes match only from their start and alpha-2 codes are not searched.
  // "86" is found anywhere in a dial code, such as +686 or +1869, while "+86" fits only at its
  // front. A blank query or a lone "+" keeps the whole table.
  const std::vector<Row> rows{
      {" chn ", "en", {"CN"}},
      {"cn", "en", {}},
      {"cn", "zh", {}},
      {"86", "en", {"CN", "KI", "KN", "SI", "TW", "TT"}},
      {"+86", "en", {"CN"}},
      {"+886", "en", {"TW"}},
      {"中国", "zh", {"CN", "HK", "MO", "TW"}},
      {"  ", "en", searchCodesOf(table)},
      {"", "zh", searchCodesOf(table)},
      {"+", "en", searchCodesOf(table)},
      {"zzzz", "en", {}},
      {"مصر", "ar", {"EG"}},
      // English names are matched whatever the shown language.
      {"germany", "zh", {"DE"}},
  };
  for (const Row& row : rows) {
    const QList<Country> found = CountrySearchListModel::filterCountries(
        table, QString::fromUtf8(row.query), QString::fromUtf8(row.language));
    EXPECT_EQ(searchCodesOf(found), row.expected) << row.query << " in " << row.language;
  }
}

TEST(CountrySearchList, TwoLettersFindAlpha3PrefixesAndNamesContainingThem) {
  const QList<Country> table = CountryProvider::getCountriesData({});
  const QStringList found =
      searchCodesOf(CountrySearchListModel::filterCountries(table, "ch", QString("en")));
  // CH, CL and CN match by their alpha-3 codes CHE, CHL and CHN; Chad, Liechtenstein and French
  // Guiana match by a "ch" in the name.
  for (const char* code : {"CH", "CL", "CN", "TD", "LI", "GF"})
    EXPECT_TRUE(found.contains(code)) << code;
  EXPECT_FALSE(found.contains("DE"));
  // Table order, not match order.
  EXPECT_LT(found.indexOf("TD"), found.indexOf("CL"));
}

TEST(CountrySearchList, ShownNamesFollowTheLanguageAndFallBackToEnglish) {
  const Country china = CountryProvider::getCountriesData({"CN"}).first();
  EXPECT_EQ(CountrySearchListModel::getCountryName(china, QString("zh")), QString("中国"));
  EXPECT_EQ(CountrySearchListModel::getCountryName(china, std::nullopt), QString("China"));
  // The language has to equal a translation key exactly. The table has "zh", but neither "ZH" nor
  // "zh_CN" is reduced to it, and there are no keys for the first three.
  for (const char* language : {"ko", "ru", "uk", "ZH", "zh_CN"})
    EXPECT_EQ(CountrySearchListModel::getCountryName(china, QString(language)), QString("China"))
        << language;

  // An empty translation counts as a missing one: "de" falls back to the English name, while "fr"
  // is used as given.
  const Country emptyTranslation = listCountryFrom(
      QJsonObject{{"alpha_2_code", "XA"},
                  {"en_short_name", "Xanadu"},
                  {"nameTranslations", QJsonObject{{"de", ""}, {"fr", "Xanadou"}}}});
  EXPECT_EQ(CountrySearchListModel::getCountryName(emptyTranslation, QString("de")),
            QString("Xanadu"));
  EXPECT_EQ(CountrySearchListModel::getCountryName(emptyTranslation, QString("fr")),
            QString("Xanadou"));
  // With neither a translation nor an English name the shown name is empty, and the search has to
  // cope with that without finding the country.
  const Country noTranslations = listCountryFrom(QJsonObject{{"alpha_2_code", "XB"}});
  EXPECT_EQ(CountrySearchListModel::getCountryName(noTranslations, QString("de")), QString());
  EXPECT_TRUE(
      CountrySearchListModel::filterCountries({noTranslations}, "x", QString("de")).isEmpty());
}

TEST(CountrySearchList, ModelFollowsTheSearchTextAndReportsTheTappedCountry) {
  CountrySearchListModel model(CountryProvider::getCountriesData({}), QString("zh"));
  EXPECT_EQ(model.rowCount(), 246);
  // Both spies start after construction, so filling the model with the 246 countries is not
  // counted.
  QSignalSpy counts(&model, &CountrySearchListModel::countChanged);
  QSignalSpy picks(&model, &CountrySearchListModel::picked);
  model.setSearchText("86");
  EXPECT_EQ(model.rowCount(), 6);
  EXPECT_EQ(counts.size(), 1);
  // Rows are numbered within the filtered list, here CN, KI, KN, SI, TW, TT, which puts TW at 4.
  const int taiwan = model.rowOf("TW");
  ASSERT_EQ(taiwan, 4);
  const QModelIndex at = model.index(taiwan);
  EXPECT_EQ(at.data(CountrySearchListModel::NameRole).toString(), QString("中国台湾"));
  EXPECT_EQ(at.data(CountrySearchListModel::DialCodeRole).toString(), QString("+886"));
  EXPECT_EQ(at.data(CountrySearchListModel::ItemKeyRole).toString(),
            QString("intl_country_TW_key"));
  // The signal carries the alpha-2 code instead of the row, as a row number changes its meaning
  // with the next search.
  model.pick(taiwan);
  model.pick(6);  // past the end: nothing
  ASSERT_EQ(picks.size(), 1);
  EXPECT_EQ(picks.first().first().toString(), QString("TW"));
  model.setSearchText("nothing like it");
  EXPECT_EQ(model.rowCount(), 0);
  // Clearing the text has to search the full table again, not the empty result of the search
  // before.
  model.setSearchText("");
  EXPECT_EQ(model.rowCount(), 246);
}

TEST(CountrySearchList, DialCodeTextsArePaddedToFiveCharacters) {
  const auto country = [](const char* code) {
    return std::optional<Country>(CountryProvider::getCountriesData({code}).first());
  };
  struct Row {
    std::optional<Country> country;
    bool pad;
    QString expected;
  };
  // Each character missing from five is made up by three spaces. "+86" lacks two and gets 6, "+1"
  // lacks three and gets 9, and no country lacks five and gets 15. "+1684" is already full.
  // Without padding the code stays as it is.
  const std::vector<Row> rows{
      {country("CN"), true, "+86" + QString(6, ' ')},
      {country("US"), true, "+1" + QString(9, ' ')},
      {country("AS"), true, "+1684"},
      {country("CN"), false, "+86"},
      {std::nullopt, false, ""},
      {std::nullopt, true, QString(15, ' ')},
  };
  for (const Row& row : rows)
    EXPECT_EQ(CountryItemLabel::dialCodeText(row.country, row.pad), row.expected)
        << row.expected.toStdString();
}

TEST(CountrySearchList, KeysAndSelectorKindTexts) {
  // A lower-case code is raised to upper case, so both spellings lead to the same key.
  EXPECT_EQ(TestHelper::countryItemKeyValue("cn"), QString("intl_country_CN_key"));
  EXPECT_EQ(TestHelper::countryItemKeyValue("TT"), QString("intl_country_TT_key"));
  EXPECT_EQ(toString(PhoneInputSelectorType::DROPDOWN), QString("PhoneInputSelectorType.DROPDOWN"));
  EXPECT_EQ(toString(PhoneInputSelectorType::BOTTOM_SHEET),
            QString("PhoneInputSelectorType.BOTTOM_SHEET"));
  EXPECT_EQ(toString(PhoneInputSelectorType::DIALOG), QString("PhoneInputSelectorType.DIALOG"));
}

}  // namespace
}  // namespace veyrun
