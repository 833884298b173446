// The generated country table checked against independent sources: the row list it was
// made from, Debian's iso-codes files, ICU's display names, and its own structural rules.

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>
#include <unicode/uloc.h>

#include <array>

#include "widgets/intl_input_phone_number/src/models/Countries.h"

namespace veyrun {
namespace {

// The rows in table order as alpha-2 code and dial code.
constexpr const char* tableRowsText =
    "AF +93, AX +358, AL +355, DZ +213, AS +1684, AD +376, AO +244, AI +1264, AQ +672, AG +1268, "
    "AR +54, AM +374, "
    "AW +297, AU +61, AT +43, AZ +994, BS +1242, BH +973, BD +880, BB +1246, BY +375, BE +32, BZ "
    "+501, BJ +229, "
    "BM +1441, BT +975, BO +591, BA +387, BW +267, BV +47, BR +55, IO +246, BN +673, BG +359, BF "
    "+226, BI +257, "
    "CV +238, KH +855, CM +237, CA +1, KY +1345, CF +236, TD +235, CL +56, CN +86, CX +61, CC +61, "
    "CO +57, "
    "KM +269, CG +242, CD +243, CK +682, CR +506, CI +225, HR +385, CU +53, CY +357, CZ +420, DK "
    "+45, DJ +253, "
    "DM +1767, DO +1, EC +593, EG +20, SV +503, GQ +240, ER +291, EE +372, ET +251, FK +500, FO "
    "+298, FJ +679, "
    "FI +358, FR +33, GF +594, PF +689, TF +262, GA +241, GM +220, GE +995, DE +49, GH +233, GI "
    "+350, GR +30, "
    "GL +299, GD +1473, GP +590, GU +1671, GT +502, GG +44, GN +224, GW +245, GY +592, HT +509, HM "
    "+0, VA +379, "
    "HN +504, HK +852, HU +36, IS +354, IN +91, ID +62, IR +98, IQ +964, IE +353, IM +44, IL +972, "
    "IT +39, "
    "JM +1876, JP +81, JE +44, JO +962, KZ +7, KE +254, KI +686, KP +850, KR +82, KW +965, KG "
    "+996, LA +856, "
    "LV +371, LB +961, LS +266, LR +231, LY +218, LI +423, LT +370, LU +352, MO +853, MK +389, MG "
    "+261, MW +265, "
    "MY +60, MV +960, ML +223, MT +356, MH +692, MQ +596, MR +222, MU +230, YT +262, MX +52, FM "
    "+691, MD +373, "
    "MC +377, MN +976, ME +382, MS +1664, MA +212, MZ +258, MM +95, NA +264, NR +674, NP +977, NL "
    "+31, NC +687, "
    "NZ +64, NI +505, NE +227, NG +234, NU +683, NF +672, MP +1670, NO +47, OM +968, PK +92, PW "
    "+680, PS +970, "
    "PA +507, PG +675, PY +595, PE +51, PH +63, PN +64, PL +48, PT +351, PR +1939, QA +974, RE "
    "+262, RO +40, "
    "RU +7, RW +250, BL +590, SH +290, KN +1869, LC +1758, MF +590, PM +508, VC +1784, WS +685, SM "
    "+378, ST +239, "
    "SA +966, SN +221, RS +381, SC +248, SL +232, SG +65, SK +421, SI +386, SB +677, SO +252, ZA "
    "+27, GS +500, "
    "SS +211, ES +34, LK +94, SD +249, SR +597, SJ +47, SZ +268, SE +46, CH +41, SY +963, TW +886, "
    "TJ +992, "
    "TZ +255, TH +66, TL +670, TG +228, TK +690, TO +676, TT +1868, TN +216, TR +90, TM +993, TC "
    "+1649, TV +688, "
    "UG +256, UA +380, AE +971, GB +44, US +1, UM +1, UY +598, UZ +998, VU +678, VE +58, VN +84, "
    "VG +1284, "
    "VI +1340, WF +681, YE +967, ZM +260, ZW +263, AN +599. "
    " ";

// The 19 languages each row has to be translated into. Their order carries no meaning, since they
// are compared as a set.
const QStringList translationKeys{"sk",      "se",    "pl", "no", "ja", "it",    "zh",
                                  "nl",      "de",    "fr", "es", "en", "pt_BR", "sr-Cyrl",
                                  "sr-Latn", "zh_TW", "tr", "ro", "ar"};

// A missing key or a row that is no object yields an empty string, so a damaged row shows up as a
// failed comparison.
QString rowText(const QJsonValue& row, const char* key) {
  return row.toObject().value(QLatin1String(key)).toString();
}

// Returns an empty object for an unknown code, whose fields then read as empty strings. The scan
// is linear, which is fine for 246 rows.
QJsonObject rowByCode(const QString& alpha2) {
  for (const QJsonValue& row : Countries::countryList()) {
    if (rowText(row, "alpha_2_code") == alpha2) return row.toObject();
  }
  return {};
}

// Each step of the chain gives an empty value when something is missing, so an unknown country and
// an unknown language both come back as an empty string.
QString translationOf(const QString& alpha2, const QString& key) {
  return rowByCode(alpha2).value("nameTranslations").toObject().value(key).toString();
}

// The directory is a string literal set by the build and joined to "/" at compile time. A file
// that cannot be opened or parsed gives an empty array, so callers have to check that they
// received entries.
QJsonArray isoCodesEntries(const QString& file, const QString& member) {
  QFile json(QStringLiteral(VEYRUN_ISO_CODES_JSON_DIR "/") + file);
  if (!json.open(QIODevice::ReadOnly)) return {};
  return QJsonDocument::fromJson(json.readAll()).object().value(member).toArray();
}

// Case ignored and diacritics read as their base letters.
QString sortKeyOf(const QString& name) {
  QString key;
  // Form D splits a letter such as "Å" into "A" and a combining ring. The ring is a non-spacing
  // mark and is left out, so "Åland Islands" becomes "aland islands".
  for (const QChar c : name.normalized(QString::NormalizationForm_D)) {
    if (c.category() != QChar::Mark_NonSpacing) key.append(c.toLower());
  }
  return key;
}

TEST(CountryTable, RowsFollowTheRowListWithTheirDialCodes) {
  // The full stop behind the last entry is removed, and the text is cut only at commas. The blanks
  // left around an entry are trimmed when it is compared.
  const QStringList expected =
      QString::fromUtf8(tableRowsText).remove('.').split(',', Qt::SkipEmptyParts);
  const QJsonArray& table = Countries::countryList();
  // Both sizes are asserted, not just expected, because the loop uses one index for both lists and
  // would otherwise run past the end of the shorter one.
  ASSERT_EQ(table.size(), 246);
  ASSERT_EQ(expected.size(), 246);
  for (qsizetype i = 0; i < table.size(); ++i) {
    const QString actual = rowText(table[i], "alpha_2_code") + ' ' + rowText(table[i], "dial_code");
    EXPECT_EQ(actual, expected[i].trimmed()) << "row " << i;
  }
}

TEST(CountryTable, SharedDialCodesKeepTheirRowOrder) {
  // The 11 dial codes that several rows share, each with its rows in table order.
  const QHash<QString, QStringList> shared{{"+1", {"CA", "DO", "US", "UM"}},
                                           {"+7", {"KZ", "RU"}},
                                           {"+44", {"GG", "IM", "JE", "GB"}},
                                           {"+47", {"BV", "NO", "SJ"}},
                                           {"+61", {"AU", "CX", "CC"}},
                                           {"+64", {"NZ", "PN"}},
                                           {"+262", {"TF", "YT", "RE"}},
                                           {"+358", {"AX", "FI"}},
                                           {"+500", {"FK", "GS"}},
                                           {"+590", {"GP", "BL", "MF"}},
                                           {"+672", {"AQ", "NF"}}};
  QHash<QString, QStringList> byDialCode;
  // Rows are appended as they come, so each list keeps the table order and the comparison below
  // checks order as well as membership.
  for (const QJsonValue& row : Countries::countryList())
    byDialCode[rowText(row, "dial_code")].append(rowText(row, "alpha_2_code"));
  qsizetype single = 0;
  for (auto it = byDialCode.cbegin(); it != byDialCode.cend(); ++it) {
    if (shared.contains(it.key())) {
      EXPECT_EQ(it.value(), shared.value(it.key())) << it.key().toStdString();
    } else {
      // A code that is not listed above but has two rows adds nothing here, so an unexpected
      // sharing lowers the sum and fails the check of 216.
      single += it.value().size() == 1 ? 1 : 0;
    }
  }
  // The numbers fit together: 216 codes with one row and 11 shared ones make 227 codes, and 216
  // rows plus the 30 shared ones make the 246 of the table.
  EXPECT_EQ(single, 216);
  EXPECT_EQ(byDialCode.size(), 227);
}

TEST(CountryTable, EnglishShortNamesOfTheNamedRows) {
  // These names are written out by hand, as they can differ in form from those in other lists:
  // "Swaziland" and "Turkey" are expected here, and "Korea (Republic of)" keeps its qualifier in
  // brackets.
  const std::array<std::pair<const char*, const char*>, 30> names{{
      {"BO", "Bolivia (Plurinational State of)"},
      {"CC", "Cocos (Keeling) Islands"},
      {"CG", "Congo (Republic of the)"},
      {"CD", "Congo (Democratic Republic of the)"},
      {"CI", "Côte d'Ivoire"},
      {"CZ", "Czech Republic"},
      {"FK", "Falkland Islands (Malvinas)"},
      {"VA", "Vatican City State"},
      {"IR", "Iran"},
      {"KP", "Korea (Democratic People's Republic of)"},
      {"KR", "Korea (Republic of)"},
      {"MK", "Macedonia (the former Yugoslav Republic of)"},
      {"FM", "Micronesia (Federated States of)"},
      {"MD", "Moldova (Republic of)"},
      {"NL", "Netherlands"},
      {"PS", "Palestine, State of"},
      {"SH", "Saint Helena, Ascension and Tristan da Cunha"},
      {"MF", "Saint Martin (French part)"},
      {"SZ", "Swaziland"},
      {"TW", "Taiwan"},
      {"TZ", "Tanzania, United Republic of"},
      {"TR", "Turkey"},
      {"UM", "United States Minor Outlying Islands"},
      {"VE", "Venezuela (Bolivarian Republic of)"},
      {"VN", "Vietnam"},
      {"VG", "Virgin Islands (British)"},
      {"VI", "Virgin Islands (U.S.)"},
      {"AN", "Netherlands Antilles"},
      {"US", "United States of America"},
      {"GB", "United Kingdom of Great Britain and Northern Ireland"},
  }};
  for (const auto& [code, name] : names)
    EXPECT_EQ(rowByCode(code).value("en_short_name").toString(), QString::fromUtf8(name)) << code;
  // Names with diacritics are compared in full, so a table that had lost them would fail here even
  // though the sorting test ignores them.
  EXPECT_EQ(rowByCode("AX").value("en_short_name").toString(), QString::fromUtf8("Åland Islands"));
  EXPECT_EQ(rowByCode("RE").value("en_short_name").toString(), QString::fromUtf8("Réunion"));
}

TEST(CountryTable, TranslationsThatCarryAMeaning) {
  // Names fixed by choice. They differ between languages for one country: HK has a long form in
  // "zh" and the short "香港" in "zh_TW", so one cannot be derived from the other.
  const std::array<std::tuple<const char*, const char*, const char*>, 14> fixed{{
      {"TW", "en", "Taiwan China"},
      {"TW", "zh", "中国台湾"},
      {"TW", "ja", "中国台湾"},
      {"TW", "zh_TW", "中國台灣"},
      {"HK", "en", "Hong Kong SAR China"},
      {"HK", "zh", "中国香港特别行政区"},
      {"HK", "zh_TW", "香港"},
      {"MO", "en", "Macao SAR China"},
      {"MO", "zh", "中国澳门特别行政区"},
      {"MO", "zh_TW", "澳門"},
      {"UM", "zh", "美国本土外小岛屿"},
      {"AN", "zh", "荷属安的列斯"},
      {"AN", "de", "Niederländische Antillen"},
      {"AN", "fr", "Antilles néerlandaises"},
  }};
  for (const auto& [code, key, name] : fixed)
    EXPECT_EQ(translationOf(code, key), QString::fromUtf8(name)) << code << " " << key;
  // The "zh_TW" entry holds the same simplified characters as "zh", unlike the one for TW, which
  // is in traditional characters.
  EXPECT_EQ(translationOf("AN", "zh_TW"), QString::fromUtf8("荷属安的列斯"));
  // UM is translated only for "zh" and AN only for "zh", "zh_TW", "de" and "fr". The other
  // languages carry the English name, so that no translation is empty.
  for (const QString& key : translationKeys) {
    if (key != "zh") {
      EXPECT_EQ(translationOf("UM", key), "United States Minor Outlying Islands");
    }
    if (key != "zh" && key != "zh_TW" && key != "de" && key != "fr") {
      EXPECT_EQ(translationOf("AN", key), "Netherlands Antilles") << key.toStdString();
    }
  }
}

TEST(CountryTable, CodesAreThoseOfIsoCodes) {
  QHash<QString, QJsonObject> iso;
  // Indexed by alpha-2 code so that each table row can look up its entry directly, whatever order
  // the file has.
  for (const QJsonValue& entry : isoCodesEntries("iso_3166-1.json", "3166-1"))
    iso.insert(entry.toObject().value("alpha_2").toString(), entry.toObject());
  // Guards against a file that could not be read, which would otherwise fail row by row with a
  // misleading message.
  ASSERT_GT(iso.size(), 240);
  for (const QJsonValue& row : Countries::countryList()) {
    const QString alpha2 = rowText(row, "alpha_2_code");
    // The Netherlands Antilles are no longer in ISO 3166-1; they are checked below against the
    // withdrawn codes of ISO 3166-3.
    if (alpha2 == "AN") continue;
    // Asserted because iso[alpha2] on a missing key would insert an empty object and the checks
    // after it would compare against nothing.
    ASSERT_TRUE(iso.contains(alpha2)) << alpha2.toStdString();
    EXPECT_EQ(rowText(row, "alpha_3_code"), iso[alpha2].value("alpha_3").toString());
    // The standard writes three digits and the table drops leading zeros: "004" is read as 4 and
    // becomes "4". The conversion is decimal, so "010" gives "10".
    EXPECT_EQ(rowText(row, "num_code"),
              QString::number(iso[alpha2].value("numeric").toString().toInt()));
  }
  QJsonObject withdrawn;
  for (const QJsonValue& entry : isoCodesEntries("iso_3166-3.json", "3166-3")) {
    // Searched by the alpha-3 code ANT. If it is not found, withdrawn stays empty and the
    // comparison below fails.
    if (entry.toObject().value("alpha_3").toString() == "ANT") withdrawn = entry.toObject();
  }
  const QJsonObject antilles = rowByCode("AN");
  EXPECT_EQ(antilles.value("alpha_3_code").toString(), withdrawn.value("alpha_3").toString());
  // Compared without a conversion, since 530 has no leading zero to drop.
  EXPECT_EQ(antilles.value("num_code").toString(), withdrawn.value("numeric").toString());
  EXPECT_EQ(antilles.value("num_code").toString(), "530");
  EXPECT_EQ(rowByCode("AF").value("num_code").toString(), "4");
  EXPECT_EQ(rowByCode("AQ").value("num_code").toString(), "10");
}

TEST(CountryTable, EveryRowHasTheSameKeysAndUniqueCodesAndNames) {
  // QJsonObject::keys returns the keys sorted, so this list has to stay in alphabetical order for
  // the comparison to hold.
  const QStringList rowKeys{"alpha_2_code",     "alpha_3_code", "dial_code", "en_short_name",
                            "nameTranslations", "nationality",  "num_code"};
  // Duplicates collapse in a set, so a size of 246 at the end proves that no two rows share the
  // value.
  QSet<QString> alpha2s, alpha3s, names;
  for (const QJsonValue& row : Countries::countryList()) {
    const QJsonObject fields = row.toObject();
    const QString code = fields.value("alpha_2_code").toString();
    EXPECT_EQ(fields.keys(), rowKeys) << code.toStdString();
    const QJsonObject translations = fields.value("nameTranslations").toObject();
    const QStringList keys = translations.keys();
    // Compared as sets because translationKeys is not sorted while the object's keys are.
    EXPECT_EQ(QSet<QString>(keys.begin(), keys.end()),
              QSet<QString>(translationKeys.begin(), translationKeys.end()));
    for (const QJsonValue& name : translations)
      EXPECT_FALSE(name.toString().isEmpty()) << code.toStdString();
    alpha2s.insert(code);
    alpha3s.insert(fields.value("alpha_3_code").toString());
    names.insert(fields.value("en_short_name").toString());
    // The patterns are anchored at both ends, so an added blank or a lower-case letter fails.
    EXPECT_TRUE(QRegularExpression("^[A-Z]{2}$").match(code).hasMatch());
    EXPECT_TRUE(QRegularExpression("^[A-Z]{3}$").match(rowText(row, "alpha_3_code")).hasMatch());
    // One to four digits after the plus sign: this admits the "+0" of HM as well as the long
    // "+1684".
    EXPECT_TRUE(QRegularExpression(R"(^\+\d{1,4}$)").match(rowText(row, "dial_code")).hasMatch());
  }
  EXPECT_EQ(alpha2s.size(), 246);
  EXPECT_EQ(alpha3s.size(), 246);
  EXPECT_EQ(names.size(), 246);
}

TEST(CountryTable, RowsSortByNameApartFromTheFourStatedPlaces) {
  // Parallel lists: position i in both belongs to row i of the table, which lets a code stand for
  // the place of its name.
  QStringList codes;
  QStringList keys;
  for (const QJsonValue& row : Countries::countryList()) {
    codes << rowText(row, "alpha_2_code");
    keys << sortKeyOf(rowText(row, "en_short_name"));
  }
  // Gives the row of a code, or -1 if the table lacks it.
  const auto at = [&](const char* code) { return codes.indexOf(QLatin1String(code)); };
  // By name, "Congo (Democratic Republic of the)" would come before "Congo (Republic of the)"; the
  // table has them the other way round.
  EXPECT_EQ(at("CG") + 1, at("CD"));
  // "Vatican City State" stands among the names with H, between HM and HN, instead of under V.
  EXPECT_EQ(at("HM") + 1, at("VA"));
  EXPECT_EQ(at("VA") + 1, at("HN"));
  // "United States Minor Outlying Islands" would sort before "United States of America" but is
  // placed behind it.
  EXPECT_EQ(at("US") + 1, at("UM"));
  // AN closes the table at row 245 although its name begins with N.
  EXPECT_EQ(at("ZW") + 1, at("AN"));
  EXPECT_EQ(at("AN"), 245);
  // These three places depend on reading diacritics as base letters. Compared by code point,
  // "Åland" would come behind the names with Z, and "Côte d'Ivoire" and "Réunion" would move to
  // the end of their letters.
  EXPECT_EQ(at("AX"), 1);
  EXPECT_EQ(at("CI"), at("CR") + 1);
  EXPECT_EQ(at("RE"), at("QA") + 1);

  // With Congo's two rows swapped and the three placed rows left out, the rest is sorted.
  keys.swapItemsAt(at("CG"), at("CD"));
  QStringList sortedPart;
  // Only the keys were swapped, not the codes. That does no harm, as the codes are used here just
  // to leave out VA, UM and AN, and neither Congo row is among them.
  for (qsizetype i = 0; i < codes.size(); ++i) {
    if (codes[i] != "VA" && codes[i] != "UM" && codes[i] != "AN") sortedPart << keys[i];
  }
  QStringList sorted = sortedPart;
  // QString's own order compares code units and does not depend on the locale, so the result is
  // the same on each machine.
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sortedPart, sorted);
}

QString icuDisplayName(const QString& alpha2, const char* locale) {
  std::array<UChar, 256> buffer{};
  // ICU functions return at once if the status passed in already holds an error, so it has to
  // start as U_ZERO_ERROR.
  UErrorCode status = U_ZERO_ERROR;
  // "und" stands for an undetermined language, so the id names only a region: "DE" becomes
  // "und_DE". The locale argument picks the language of the answer.
  const QByteArray id = "und_" + alpha2.toLatin1();
  const int32_t length =
      uloc_getDisplayCountry(id.constData(), locale, buffer.data(), buffer.size(), &status);
  // UChar and QChar are both 16-bit UTF-16 units, which allows the cast, and the returned length
  // ends the text. On an error, such as a buffer that is too small, the result is empty and cannot
  // equal a translation, as those are not empty.
  return U_SUCCESS(status) ? QString(reinterpret_cast<const QChar*>(buffer.data()), length)
                           : QString();
}

TEST(CountryTable, GermanAndJapaneseNamesAreIcusUnlessFixedHere) {
  // Pairs of country and language whose name is set by the table itself, not taken from ICU. TW is
  // listed for Japanese only, so its German name still has to match ICU.
  const QSet<QString> fixedHere{"TW/ja", "AN/de", "AN/ja", "UM/de", "UM/ja"};
  for (const QJsonValue& row : Countries::countryList()) {
    const QString code = rowText(row, "alpha_2_code");
    for (const char* locale : {"de", "ja"}) {
      // Skips one language, not the whole row, so the other name of the same country is still
      // compared.
      if (fixedHere.contains(code + '/' + locale)) continue;
      EXPECT_EQ(translationOf(code, locale), icuDisplayName(code, locale))
          << code.toStdString() << " " << locale;
    }
  }
}

}  // namespace
}  // namespace veyrun
