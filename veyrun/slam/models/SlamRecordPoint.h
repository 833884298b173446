#pragma once

#include <optional>

#include <QJsonObject>
#include <QString>
#include <QVariantMap>
#include <QtGlobal>

#include "slam/models/JsonReader.h"
#include "slam/models/SlamRecordPointType.h"

namespace veyrun {

// A trajectory point the scanner recorded during a scan; `index` links a control point to
// its entered coordinates.
struct SlamRecordPoint {
  QString name{};
  qint64 index = 0;
  std::optional<double> time{};
  SlamRecordPointType type = SlamRecordPointType::control;

  // "name" a text and "index" an integer, both required; "time" a number, absent or null;
  // "type" an integer or absent (see slamRecordPointTypeOf).
  [[nodiscard]] static RecordResult<SlamRecordPoint> fromMap(const QJsonObject& json);
  // "name", "index", "time" (null when none) and "type" holding the enum value itself.
  [[nodiscard]] QVariantMap toMap() const;
  // "{name: <name>, index: <index>, time: <time>, type: SlamRecordPointType.<name>}".
  [[nodiscard]] QString toString() const;
  [[nodiscard]] SlamRecordPoint copyWith(const QString& newName) const;

  bool operator==(const SlamRecordPoint&) const = default;
};

}  // namespace veyrun
