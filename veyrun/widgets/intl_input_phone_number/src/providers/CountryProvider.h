#pragma once

#include <QList>
#include <QStringList>

#include "widgets/intl_input_phone_number/src/models/Country.h"

namespace veyrun {

class CountryProvider {
 public:
  // The table's rows whose alpha-2 code is one of `codes` (exact match), in table order; the
  // whole table for no codes. The list is new and belongs to the caller.
  [[nodiscard]] static QList<Country> getCountriesData(const QStringList& codes);
};

}  // namespace veyrun
