#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "widgets/intl_input_phone_number/src/models/Country.h"

namespace veyrun {

class Utils {
 public:
  // The first country with alpha-2 code `code`, else the list's first; none for an empty list,
  // whose callers then show no selection.
  [[nodiscard]] static std::optional<Country> getInitialSelectedCountry(
      const QList<Country>& countries, const QString& code);
};

}  // namespace veyrun
