#pragma once

#include <QJsonObject>
#include <QString>
#include <QtGlobal>

#include "slam/models/JsonReader.h"

namespace veyrun {

// A scanner's clock.
struct SlamTime {
  qint64 offset = 0;
  qint64 timestamp = 0;  // seconds since 1970-01-01 UTC
  QString timezone{};
  QString time{};

  // Every key is required.
  [[nodiscard]] static RecordResult<SlamTime> fromMap(const QJsonObject& json);
};

}  // namespace veyrun
