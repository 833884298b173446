#pragma once

#include <QDateTime>
#include <QString>

namespace veyrun {

// The live-data hub's package counters, as the work screens' statistics show them.
struct LossRateEvent {
  qint64 total = 0;         // point-cloud packages received since the last reset
  qint64 receivedData = 0;  // every update and reset sets it to 0

  // One more package.
  void update() {
    ++total;
    receivedData = 0;
  }
  void reset() { *this = {}; }

  // "LossRateEvent{总接收: " total ", " the local time "}".
  [[nodiscard]] QString toString(const QDateTime& now) const;

  bool operator==(const LossRateEvent&) const = default;
};

}  // namespace veyrun
