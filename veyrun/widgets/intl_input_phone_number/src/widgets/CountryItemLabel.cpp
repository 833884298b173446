/*
 * Derives a country entry's dial-code text and flag addresses, giving empty results where there is
 * no country.
 */
#include "widgets/intl_input_phone_number/src/widgets/CountryItemLabel.h"

namespace veyrun {

namespace {

// The flags are resources of this library, under the same paths as `flagPath`.
const QString flagsRoot = QStringLiteral("qrc:/veyrun/phone_input/");
const QString flagFolder = QStringLiteral("assets/flags/");
const QString roundFlagFolder = QStringLiteral("assets/round_flags/");

}  // namespace

QString CountryItemLabel::dialCodeText(const std::optional<Country>& country, bool padDialCode) {
  QString text = country ? country->dialCode().value_or(QString()) : QString();
  // "+1" is three characters short of five and gets nine blanks; "+1684" gets none, and an empty
  // text gets fifteen.
  if (padDialCode && text.size() < paddedLength)
    text += QString(3 * (paddedLength - text.size()), u' ');
  return text;
}

QUrl CountryItemLabel::flagSource(const std::optional<Country>& country) {
  if (!country || country->flagPath().isEmpty()) return {};
  return QUrl(flagsRoot + country->flagPath());
}

QUrl CountryItemLabel::roundFlagSource(const std::optional<Country>& country) {
  if (!country || !country->flagPath().startsWith(flagFolder)) return {};
  // Swaps the folder and keeps the rest: "assets/flags/x.png" becomes "assets/round_flags/x.png"
  // under the root.
  return QUrl(flagsRoot + roundFlagFolder + country->flagPath().mid(flagFolder.size()));
}

}  // namespace veyrun
