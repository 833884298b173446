#pragma once

#include <QJsonObject>
#include <QString>

#include "slam/models/JsonReader.h"

namespace veyrun {

// The scanner's mapping progress ("OnMappingStatus", "/slam/get_mapping_info").
struct MappingStatus {
  qint64 id = 0;
  qint64 missionId = 0;
  qint64 state = 0;
  double timestamp = 0;
  double progress = 0;

  // All five members required; "id", "mission_id" and "state" are any number
  // cut to a whole one, "timestamp" and "progress" any number made real.
  [[nodiscard]] static RecordResult<MappingStatus> fromJson(const QJsonObject& json);
  // The same five keys; the last two always as real numbers.
  [[nodiscard]] QJsonObject toJson() const;
  // "MappingStatus{id: ..., mission_id: ..., state: ..., timestamp: ..., progress: ...}"
  [[nodiscard]] QString toString() const;

  bool operator==(const MappingStatus&) const = default;
};

}  // namespace veyrun
