#pragma once

#include <optional>

#include <QJsonObject>
#include <QString>
#include <QtGlobal>

#include "slam/models/JsonReader.h"

namespace veyrun {

// A scanner's maintenance counters.
struct SlamTakeCareInfo {
  std::optional<double> rotateCount{};
  std::optional<double> workTime{};
  qint64 currentWorkTime = -1;  // seconds; -1 when the scanner did not say

  [[nodiscard]] static RecordResult<SlamTakeCareInfo> map(const QJsonObject& json);
  [[nodiscard]] QString toString() const;
};

}  // namespace veyrun
