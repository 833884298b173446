#pragma once

#include <QJsonObject>
#include <QString>
#include <QtGlobal>

#include "slam/models/JsonReader.h"

namespace veyrun {

// The settings of one camera; the field order is also the order of CameraControlType.
struct CameraSet {
  qint64 open = 0;
  qint64 record = 0;
  qint64 encShare = 0;
  qint64 yuvShare = 0;
  qint64 continuesShoot = 0;
  qint64 exposure = 0;
  qint64 interval = 0;

  // Reads the seven inner keys ("open" ... "interval"), all required integers.
  [[nodiscard]] static RecordResult<CameraSet> fromMap(const QJsonObject& json);
  [[nodiscard]] QString toString() const;
};

}  // namespace veyrun
