/*
 * Derives the default offer from each table row's `alpha_2_code`, so a country added to the table
 * is offered without a change here.
 */
#include "widgets/intl_input_phone_number/src/widgets/PhoneInputSettings.h"

#include <QJsonObject>

#include "widgets/intl_input_phone_number/src/models/Countries.h"

namespace veyrun {

QStringList PhoneInputSettings::defaultCountryCodes() {
  QStringList codes;
  for (const QJsonValue& row : Countries::countryList()) {
    const QString code = row.toObject().value(QStringLiteral("alpha_2_code")).toString();
    if (code != QStringLiteral("UM")) codes.append(code);
  }
  return codes;
}

}  // namespace veyrun
