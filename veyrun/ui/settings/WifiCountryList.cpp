/*
 * Holds the country and band rules of the Wi-Fi forms and reads the current setting from a
 * scanner. Countries are two-letter codes and bands are the texts "2.4G" and "5G", which bandOf
 * and modeOf translate from and to the scanner's number. readWifiCountry brings the status types
 * of both scanner generations into one reading, so the forms need not tell them apart.
 */
#include "ui/settings/WifiCountryList.h"

#include <QHash>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>

#include "slam/controllers/PellarController.h"
#include "slam/controllers/SlamSeries2nd.h"
#include "widgets/intl_input_phone_number/src/providers/CountryProvider.h"

namespace veyrun {

const QStringList& WifiCountryList::codes() {
  // Split at single spaces, so each piece but the last must end in exactly one: without it "BS"
  // and "BT" would fuse into "BSBT", and a doubled space would add an empty code.
  static const QStringList all = QStringLiteral(
                                     "AE AG AN AR AS AT AU AW AZ BA BB BD BE BG BH BM BN BO BR BS "
                                     "BT BY CA CH CL CN CO CR CU CV CY CZ DE DK DM DO EC EE EG ES "
                                     "FI FK FR GB GF GG GI GP GR GT GU HK HN HR HT HU ID IE IM IN "
                                     "IR IL IS IT JE JM JO JP KE KI KR KW KY LA LB LI LK LS LT LU "
                                     "LV MA MC MK MO MP MQ MR MT MU MV MW MX MY NG NI NL NO NZ OM "
                                     "PA PE PG PH PK PL PM PR PT RE RO RU SA SE SI SK SV TH TJ TN "
                                     "TR TT TW SY TZ UA UM US UY UZ VA VE VG VI VN YT ZA ZM FM SG")
                                     .split(QLatin1Char(' '));
  return all;
}

QList<Country> WifiCountryList::countries() {
  QList<Country> kept;
  QSet<QString> seen;
  for (const Country& country : CountryProvider::getCountriesData(codes())) {
    const QString code = country.alpha2Code().value_or(QString());
    // Keeps the first row of a code. Rows without a code all count as the empty one, so at most
    // one of them gets in.
    if (seen.contains(code)) continue;
    seen.insert(code);
    kept.append(country);
  }
  return kept;
}

const QStringList& WifiCountryList::only24G() {
  static const QStringList all =
      QStringLiteral(
          "AE BN BO BT CV ID IL KW NG RU TJ TN UA UZ VA SY ZA LA IN CU CH ZM AG FK GG GI IM JE "
          "KI LI UM VG JP")
          .split(QLatin1Char(' '));
  return all;
}

// An exact, case-sensitive match: "JP" is found, "jp" and an empty code are not.
bool WifiCountryList::isOnly24G(const QString& code) {
  return only24G().contains(code);
}

bool WifiCountryList::isOnly5G(const QString& code) {
  return code == QStringLiteral("IR");
}

// A missing mode gives an empty text, which keeps "unknown" apart from mode 0; any number other
// than 1 reads as "2.4G".
QString WifiCountryList::bandOf(std::optional<qint64> mode) {
  if (!mode) return {};
  return QString::fromLatin1(*mode == 1 ? band5 : band24);
}

// Undoes bandOf for the two known bands. An empty band would also become 1, so callers must rule
// it out first, as saveChanges does.
int WifiCountryList::modeOf(const QString& band) {
  return band == QLatin1String(band24) ? 0 : 1;
}

QString WifiCountryList::pickerLanguage(const QString& languageCode) {
  static const QHash<QString, QString> replaced{
      {QStringLiteral("in"), QStringLiteral("id")}, {QStringLiteral("iw"), QStringLiteral("he")},
      {QStringLiteral("ji"), QStringLiteral("yi")}, {QStringLiteral("jw"), QStringLiteral("jv")},
      {QStringLiteral("mo"), QStringLiteral("ro")},
  };
  // A restored preference may hold a whole tag ("zh-CN"); its language comes first.
  const QString language = languageCode.section(QRegularExpression(QStringLiteral("[-_]")), 0, 0);
  return replaced.value(language, language);
}

QCoro::Task<std::optional<WifiCountryReading>> readWifiCountry(SlamDevice& device) {
  // Watches the device across the wait, since it may be destroyed before the answer comes; the
  // reading is then dropped.
  QPointer<QObject> alive(&device);
  if (auto* pellar = dynamic_cast<PellarController*>(&device)) {
    const auto read = co_await pellar->getWifiStatus();
    // Three ways to end without a reading: the device is gone, the call gave no result, or the
    // result holds no status. A status that merely lacks a country or mode still counts, with
    // empty text in that place.
    if (!alive || !read.has_value() || !read.value()) co_return std::nullopt;
    const WifiStatusPellar& status = *read.value();
    co_return WifiCountryReading{.country = status.countryCode.value_or(QString()),
                                 .band = WifiCountryList::bandOf(status.wifiMode)};
  }
  // The same steps for the other generation, whose status names its fields differently. A device
  // of neither class falls through to no reading.
  if (auto* second = dynamic_cast<SlamSeries2nd*>(&device)) {
    const auto read = co_await second->getWifiStatus();
    if (!alive || !read.has_value() || !read.value()) co_return std::nullopt;
    const WifiStatusSorvik& status = *read.value();
    co_return WifiCountryReading{.country = status.country.value_or(QString()),
                                 .band = WifiCountryList::bandOf(status.fre)};
  }
  co_return std::nullopt;
}

}  // namespace veyrun
