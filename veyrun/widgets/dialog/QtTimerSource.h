#pragma once

#include <map>
#include <memory>

#include <QTimer>

#include "widgets/dialog/TimerSource.h"

namespace veyrun {

// TimerSource on QTimer. UI thread only; pending timers stop with the source.
class QtTimerSource final : public TimerSource {
 public:
  QtTimerSource() = default;
  ~QtTimerSource() override;
  QtTimerSource(const QtTimerSource&) = delete;
  QtTimerSource& operator=(const QtTimerSource&) = delete;

  [[nodiscard]] Handle startSingleShot(std::chrono::milliseconds delay,
                                       std::function<void()> callback) override;
  void cancel(Handle handle) override;

 private:
  std::map<Handle, std::unique_ptr<QTimer>> timers;
  Handle nextHandle = 1;
};

}  // namespace veyrun
