#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include "utils/Result.h"

namespace veyrun {

// What a calibration file says of itself.
struct CalibFileFacts {
  qint64 version = 0;    // the top-level "version"; 0 when absent
  QString serial{};      // the first of "pellar-sn", "sn", "device_sn" under parameters.hardware
  QString hardwareSn{};  // "sn" under parameters.hardware, for the log
};

enum class CalibYamlError { notYaml, noHardware, badVersion };

// Reads a calibration file's YAML: a mapping with an optional whole-number "version" (a quoted
// text or a fraction is refused) and a "parameters" mapping holding a "hardware" mapping.
[[nodiscard]] Result<CalibFileFacts, CalibYamlError> readCalibYaml(const QByteArray& bytes);

}  // namespace veyrun
