#pragma once

#include <QJsonArray>

namespace veyrun {

// The built-in country table: 246 rows, generated and committed beside this file as
// countries.json, read on first use and shared read-only for the rest of the run.
class Countries {
 public:
  [[nodiscard]] static const QJsonArray& countryList();
};

}  // namespace veyrun
