#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include <QDateTime>
#include <QString>

#include <qcoro/qcorotask.h>

namespace veyrun {

// The computer's time zone: its IANA name ("" when the platform has none) and its current
// offset from UTC in seconds.
struct LocalTimeZone {
  QString ianaName;
  int offsetSeconds = 0;
};

// The network time within the time-out, or none.
using NetworkTimeSource =
    std::function<QCoro::Task<std::optional<QDateTime>>(std::chrono::milliseconds)>;
using LocalTimeZoneSource = std::function<LocalTimeZone()>;

// The platform's time zone now.
[[nodiscard]] LocalTimeZone systemTimeZone();
// "Etc/GMT" + the offset in whole hours, truncated toward zero, with the offset's own sign:
// the scanner reads "Etc/GMT+8" as eight hours ahead of UTC, unlike the zone database.
[[nodiscard]] QString etcGmtZone(int offsetSeconds);

}  // namespace veyrun
