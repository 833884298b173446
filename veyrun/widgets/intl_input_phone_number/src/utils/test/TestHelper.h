#pragma once

#include <QString>

namespace veyrun {

// The keys by which the country entries are found in the element tree.
class TestHelper {
 public:
  // "intl_country_" + the code in upper case + "_key".
  [[nodiscard]] static QString countryItemKeyValue(const QString& alpha2Code) {
    return QStringLiteral("intl_country_") + alpha2Code.toUpper() + QStringLiteral("_key");
  }
};

}  // namespace veyrun
