#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace veyrun {

// Mixin for services that refresh from a peer: runs performUpdate() at most once per
// `frequency` unless forced. UI thread only.
class FrequencyControlledUpdater {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  // A monotonic clock, so a change of the wall clock neither blocks nor forces updates.
  using Clock = std::function<TimePoint()>;

  explicit FrequencyControlledUpdater(std::chrono::milliseconds frequency,
                                      Clock clock = std::chrono::steady_clock::now);
  virtual ~FrequencyControlledUpdater() = default;

  // Skips (with a console line) when the last update started less than `frequency` ago and
  // `force` is false. The time stamp is taken before performUpdate() runs, so a failed
  // update counts too. The object must outlive the returned task.
  QCoro::Task<> update(bool force = false);

  // Lets the next update() run regardless of the last one.
  void markNeedUpdate() { lastUpdateTime.reset(); }

  [[nodiscard]] std::chrono::milliseconds frequency() const { return updateFrequency; }

 protected:
  virtual QCoro::Task<> performUpdate() = 0;

 private:
  std::chrono::milliseconds updateFrequency;
  Clock clock;
  std::optional<TimePoint> lastUpdateTime;
};

}  // namespace veyrun
