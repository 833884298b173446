/*
 * Checks the country table, the reading of single JSON rows, the equality of countries and the
 * choice of an initially selected country. The row tests start from one well-formed China row and
 * change a single key, so a differing result can be put down to that key. The table tests go
 * through CountryProvider instead and depend on the order of its rows, because a filtered list and
 * the fallback country both follow that order.
 */
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

#include <gtest/gtest.h>

#include "widgets/intl_input_phone_number/src/models/Country.h"
#include "widgets/intl_input_phone_number/src/providers/CountryProvider.h"
#include "widgets/intl_input_phone_number/src/utils/Utils.h"

namespace veyrun {
namespace {

QJsonObject chinaRow() {
  return QJsonObject{{"num_code", "156"},
                     {"alpha_2_code", "CN"},
                     {"alpha_3_code", "CHN"},
                     {"en_short_name", "China"},
                     {"nationality", "Chinese"},
                     {"dial_code", "+86"},
                     {"nameTranslations", QJsonObject{{"zh", "中国"}, {"en", "China"}}}};
}

// An undefined value takes the key out of the row, while a null value stays in it as JSON null.
// Passing {} builds a default QJsonValue, which is null, so it tests a present key without
// content, not an absent one.
QJsonObject chinaRowWith(const QString& key, const QJsonValue& value) {
  QJsonObject row = chinaRow();
  if (value.isUndefined())
    row.remove(key);
  else
    row.insert(key, value);
  return row;
}

// EXPECT is used because gtest's fatal ASSERT macros need a function returning void. A row that
// fails to parse marks the test as failed and yields plain China, so the caller still has a
// Country to work with. That fallback is dereferenced unchecked, so chinaRow() itself must always
// parse.
Country countryFrom(const QJsonObject& row) {
  auto country = Country::fromJson(row);
  EXPECT_TRUE(country.has_value());
  return country ? *country : *Country::fromJson(chinaRow());
}

QStringList alpha2CodesOf(const QList<Country>& countries) {
  QStringList codes;
  for (const Country& country : countries) codes << country.alpha2Code().value_or("?");
  return codes;
}

TEST(CountryProvider, WholeTableForNoCodes) {
  // An empty code list means no filter, unlike a list of codes that match nothing, which gives an
  // empty result.
  const QList<Country> countries = CountryProvider::getCountriesData({});
  // Fatal on purpose: first() and last() below need a list that is not empty.
  ASSERT_EQ(countries.size(), 246);
  const Country& first = countries.first();
  EXPECT_EQ(first.name(), "Afghanistan");
  EXPECT_EQ(first.alpha2Code(), "AF");
  EXPECT_EQ(first.alpha3Code(), "AFG");
  EXPECT_EQ(first.dialCode(), "+93");
  EXPECT_EQ(first.flagPath(), "assets/flags/af.png");
  ASSERT_TRUE(first.nameTranslations().has_value());
  EXPECT_EQ(first.nameTranslations()->size(), 19);
  EXPECT_EQ(first.toString(),
            "[Country] { name: Afghanistan, alpha2: AF, alpha3: AFG, dialCode: +93 }");
  // The table is not sorted by alpha-2 code: AN stands at its end.
  EXPECT_EQ(countries.last().alpha2Code(), "AN");
  EXPECT_EQ(countries.last().dialCode(), "+599");
  EXPECT_EQ(countries.last().flagPath(), "assets/flags/an.png");
  // No two rows are the same country.
  EXPECT_EQ(QSet<Country>(countries.begin(), countries.end()).size(), 246);
}

// The result follows the table, not the request, so US, CN comes back as CN, US. Matching is
// case-sensitive, a repeated code gives one country, and unknown codes are skipped without an
// error.
TEST(CountryProvider, SelectedCodesInTableOrderExactlyAndOnce) {
  const std::vector<std::pair<QStringList, QStringList>> cases{
      {{"US", "CN"}, {"CN", "US"}}, {{"us"}, {}}, {{"GB", "GB"}, {"GB"}},
      {{"XX", "JP"}, {"JP"}},       {{"XX"}, {}},
  };
  for (const auto& [codes, expected] : cases)
    EXPECT_EQ(alpha2CodesOf(CountryProvider::getCountriesData(codes)), expected)
        << codes.join(',').toStdString();
  EXPECT_EQ(CountryProvider::getCountriesData({"US", "CN"}).last().name(),
            "United States of America");
}

TEST(CountryProvider, EachListIsNewAndOwnsItsTranslations) {
  QList<Country> first = CountryProvider::getCountriesData({"CN"});
  first.clear();
  EXPECT_EQ(CountryProvider::getCountriesData({"CN"}).first().nameTranslations()->value("zh"),
            QString::fromUtf8("中国"));
}

TEST(CountryRecord, ReadsARowByKey) {
  const Country china = countryFrom(chinaRow());
  EXPECT_EQ(china.name(), "China");
  EXPECT_EQ(china.flagPath(), "assets/flags/cn.png");
  EXPECT_EQ(china.nameTranslations()->value("zh"), QString::fromUtf8("中国"));
  // Null translations and an empty translations object both read as no translations at all, so
  // callers have one case to handle.
  EXPECT_FALSE(countryFrom(chinaRowWith("nameTranslations", {})).nameTranslations());
  EXPECT_FALSE(countryFrom(chinaRowWith("nameTranslations", QJsonObject{})).nameTranslations());
  EXPECT_EQ(countryFrom(chinaRowWith("alpha_3_code", {})).toString(),
            "[Country] { name: China, alpha2: CN, alpha3: null, dialCode: +86 }");
  EXPECT_EQ(countryFrom(chinaRowWith("en_short_name", QJsonValue::Null)).name(), std::nullopt);
}

TEST(CountryRecord, MalformedRowsGiveAnErrorAndNoCountry) {
  // Only the alpha-2 code is required, and null counts as missing there. A value of another type
  // is refused, not converted: the number 86 as dial code gives NotText. One bad entry inside the
  // translations, such as zh with the number 1, rejects the whole row.
  const std::vector<std::tuple<const char*, QJsonValue, CountryErrorCode>> cases{
      {"alpha_2_code", QJsonValue::Undefined, CountryErrorCode::MissingAlpha2Code},
      {"alpha_2_code", QJsonValue::Null, CountryErrorCode::MissingAlpha2Code},
      {"alpha_2_code", 86, CountryErrorCode::NotText},
      {"alpha_3_code", true, CountryErrorCode::NotText},
      {"dial_code", 86, CountryErrorCode::NotText},
      {"en_short_name", QJsonArray{"China"}, CountryErrorCode::NotText},
      {"nameTranslations", "China", CountryErrorCode::BadTranslations},
      {"nameTranslations", QJsonObject{{"zh", 1}}, CountryErrorCode::BadTranslations},
      {"nameTranslations", QJsonArray{"China"}, CountryErrorCode::BadTranslations},
  };
  for (const auto& [key, value, code] : cases) {
    const auto country = Country::fromJson(chinaRowWith(key, value));
    ASSERT_FALSE(country.has_value()) << key;
    EXPECT_EQ(country.error().code, code) << key;
  }
}

TEST(CountryRecord, EqualityAndHashFollowTheThreeCodes) {
  const Country china = countryFrom(chinaRow());
  // Only the alpha-2, alpha-3 and dial codes decide equality; names, translations and num_code may
  // differ. An absent alpha-3 code does not match CHN.
  const std::vector<std::pair<QJsonObject, bool>> cases{
      {chinaRowWith("en_short_name", "Zhongguo"), true},
      {chinaRowWith("nameTranslations", QJsonObject{{"de", "China"}}), true},
      {chinaRowWith("num_code", "1"), true},
      {chinaRowWith("dial_code", "+886"), false},
      {chinaRowWith("alpha_3_code", "CHX"), false},
      {chinaRowWith("alpha_3_code", {}), false},
      {chinaRowWith("alpha_2_code", "TW"), false},
  };
  for (const auto& [row, equal] : cases) {
    const Country other = countryFrom(row);
    EXPECT_EQ(other == china, equal) << other.toString().toStdString();
    // Hashes are compared for equal countries only, since unequal ones may collide.
    if (equal) {
      EXPECT_EQ(qHash(other), qHash(china));
    }
  }
  const QList<Country> repeated{china, countryFrom(chinaRowWith("en_short_name", "x")), china};
  EXPECT_EQ(QSet<Country>(repeated.begin(), repeated.end()).size(), 1);
}

TEST(InitialSelectedCountry, FirstMatchOrFirstOfTheList) {
  const QList<Country> all = CountryProvider::getCountriesData({});
  EXPECT_EQ(Utils::getInitialSelectedCountry(all, "")->alpha2Code(), "AF");
  EXPECT_EQ(Utils::getInitialSelectedCountry(all, "JP")->name(), "Japan");
  // The lookup is case-sensitive: jp matches nothing and falls back to the first row, AF.
  EXPECT_EQ(Utils::getInitialSelectedCountry(all, "jp")->alpha2Code(), "AF");
  const QList<Country> two = CountryProvider::getCountriesData({"US", "CN"});
  // The fallback is the first of the list as the provider ordered it, so CN is chosen although US
  // was requested first.
  EXPECT_EQ(Utils::getInitialSelectedCountry(two, "FR")->alpha2Code(), "CN");
  EXPECT_EQ(Utils::getInitialSelectedCountry({}, ""), std::nullopt);
  EXPECT_EQ(Utils::getInitialSelectedCountry({}, "CN"), std::nullopt);
}

}  // namespace
}  // namespace veyrun
