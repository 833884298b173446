#pragma once

#include <optional>

#include <QList>
#include <QString>

#include "kavo/rtk/core/Command.h"
#include "kavo/rtk/core/model/BaseInfo.h"
#include "kavo/rtk/core/model/NmeaRecords.h"

namespace kavo {

// The body of the board log "SATVIS2A": the satellites one system sees.
class SatelliteInfo final : public BaseInfo {
 public:
  QString system = QStringLiteral("UNKNOWN");
  bool isVisible = false;
  bool isCompleteAlmanac = false;
  int count = 0;
  std::optional<QList<Satellite>> satellites;  // none when count is below 1

  // Checks the announced count against the fields before anything is allocated.
  [[nodiscard]] static DecodeResult<SatelliteInfo> fromArr(const std::optional<Fields>& body);
  [[nodiscard]] QString toString() const override;
  bool operator==(const SatelliteInfo&) const = default;
};

}  // namespace kavo
