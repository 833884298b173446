#pragma once

#include <QJsonObject>
#include <QString>
#include <QtGlobal>

#include "slam/models/JsonReader.h"

namespace veyrun {

// The run counters and load of a second-generation scanner.
struct RunState {
  QString name{};
  qint64 runTime = 0;     // total work time
  qint64 runRote = 0;     // total head turns
  double cpuUse = 0;      // one decimal place
  double memUse = 0;      // one decimal place
  double cpuTemp = 0;     // one decimal place
  qint64 recordTime = 0;  // work time of the current recording
  bool ssdMounted = false;

  // Every key is required; "ssd_mount" is an integer, mounted only when it is 1.
  [[nodiscard]] static RecordResult<RunState> fromMap(const QJsonObject& json);
  [[nodiscard]] QString toString() const;
};

}  // namespace veyrun
