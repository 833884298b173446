#include "widgets/intl_input_phone_number/src/providers/CountryProvider.h"

#include <QJsonObject>

#include "widgets/intl_input_phone_number/src/models/Countries.h"

namespace veyrun {

QList<Country> CountryProvider::getCountriesData(const QStringList& codes) {
  QList<Country> countries;
  for (const QJsonValue& row : Countries::countryList()) {
    const QJsonObject fields = row.toObject();
    if (!codes.isEmpty() &&
        !codes.contains(fields.value(QStringLiteral("alpha_2_code")).toString()))
      continue;
    // Rows of the built-in table always read; the table tests hold that.
    if (auto country = Country::fromJson(fields)) countries.append(std::move(*country));
  }
  return countries;
}

}  // namespace veyrun
