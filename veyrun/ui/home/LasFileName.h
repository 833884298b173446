#pragma once

#include <QDateTime>
#include <QString>

namespace veyrun {

// The name of a new LAS recording: "SLAM-" and the local year, month, day, hour, minute,
// second and millisecond without leading zeros, joined by "-", then ".las"
// (SLAM-2024-3-7-9-5-2-41.las). The millisecond keeps two recordings in one second apart.
[[nodiscard]] QString lasFileName(const QDateTime& localTime);

}  // namespace veyrun
