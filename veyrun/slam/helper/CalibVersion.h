#pragma once

#include <QJsonObject>
#include <QString>
#include <QtGlobal>

#include "utils/Result.h"

namespace veyrun {

enum class CalibErrorCode {
  badSerial,    // a serial number that cannot name a folder
  folder,       // the local calibration folder cannot be made
  badRecord,    // a cached record that does not read
  fileService,  // the scanner's file service failed
  download,     // the cloud file could not be fetched
  badUrl,       // the cloud's file address is no http or https address
};
template <class T>
using CalibResult = Result<T, CalibErrorCode>;

// What is known of one scanner's calibration: the version last downloaded from the cloud
// (-1 while none is known or the last download failed) and the version on the scanner (-1
// while unknown or unreadable, -2 when the scanner has no calibration file).
struct CalibVersion {
  qint64 version = -1;
  QString serialNo{};
  qint64 currentVersion = -1;

  // {"version", "serialNo", "currentVersion"} as compact JSON text, in that order.
  [[nodiscard]] QString toJsonText() const;
  // All three keys required: "serialNo" a text, the versions whole numbers.
  [[nodiscard]] static CalibResult<CalibVersion> fromJson(const QJsonObject& json);
  // "设备<sn> 标定文件 ，最新版本<version>, 当前版本<currentVersion>".
  [[nodiscard]] QString toString() const;

  bool operator==(const CalibVersion&) const = default;
};

}  // namespace veyrun
