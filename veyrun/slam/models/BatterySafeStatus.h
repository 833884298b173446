#pragma once

#include <vector>

#include <QString>
#include <QtGlobal>

namespace veyrun {

// One line of the battery display: a safety flag's text in the current language and
// whether the flag is set.
struct BatterySafeLine {
  QString text{};
  bool isSet = false;
};

// The battery's safety word decoded into ten flags, each true when its bit is 1.
struct BatterySafeStatus {
  qint64 safetyStatus = 0;
  bool suv = false;
  bool uv = false;
  bool ocd = false;
  bool otd = false;
  bool utd = false;
  bool scd = false;
  bool ov = false;
  bool occ = false;
  bool otc = false;
  bool utc = false;

  // Decodes in 64 bits; bits no flag names are ignored.
  [[nodiscard]] static BatterySafeStatus fromInt(qint64 value);
  // The ten flags in display order (suv, uv, ocd, otd, utd, scd, ov, occ, otc, utc).
  [[nodiscard]] std::vector<BatterySafeLine> lines() const;
  [[nodiscard]] QString toString() const;
};

}  // namespace veyrun
