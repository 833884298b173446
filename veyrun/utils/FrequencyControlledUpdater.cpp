/*
 * Gates performUpdate() by the time since the last accepted start; skipped calls leave the stamp
 * alone, so they do not extend the wait.
 */
#include "utils/FrequencyControlledUpdater.h"

#include <QLoggingCategory>

namespace veyrun {

namespace {
Q_LOGGING_CATEGORY(lcUpdater, "veyrun.utils.updater")
}  // namespace

FrequencyControlledUpdater::FrequencyControlledUpdater(std::chrono::milliseconds frequency,
                                                       Clock clock)
    : updateFrequency(frequency), clock(std::move(clock)) {}

QCoro::Task<> FrequencyControlledUpdater::update(bool force) {
  const TimePoint now = clock();
  // With a frequency of 1000 ms, a call 999 ms after the last start is skipped and one at 1000 ms
  // runs.
  if (!force && lastUpdateTime && now - *lastUpdateTime < updateFrequency) {
    qCInfo(lcUpdater) << "Update skipped due to frequency control.";
    co_return;
  }
  lastUpdateTime = now;
  co_await performUpdate();
}

}  // namespace veyrun
