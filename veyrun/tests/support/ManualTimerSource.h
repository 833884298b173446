#pragma once

#include <map>

#include "widgets/dialog/TimerSource.h"

namespace veyrun::test {

// Timers that fire only when the test advances the clock.
class ManualTimerSource final : public TimerSource {
 public:
  Handle startSingleShot(std::chrono::milliseconds delay, std::function<void()> callback) override {
    const Handle handle = next++;
    pending.emplace(handle, Pending{now + delay, std::move(callback)});
    return handle;
  }
  void cancel(Handle handle) override { pending.erase(handle); }

  // Moves the clock on, firing due timers in time order (also those they start).
  void advance(std::chrono::milliseconds by) {
    const auto until = now + by;
    for (;;) {
      auto due = pending.end();
      for (auto it = pending.begin(); it != pending.end(); ++it) {
        if (it->second.at <= until && (due == pending.end() || it->second.at < due->second.at)) {
          due = it;
        }
      }
      if (due == pending.end()) break;
      now = due->second.at;
      auto callback = std::move(due->second.callback);
      pending.erase(due);
      callback();
    }
    now = until;
  }
  [[nodiscard]] std::size_t pendingCount() const { return pending.size(); }

 private:
  struct Pending {
    std::chrono::milliseconds at;
    std::function<void()> callback;
  };
  std::map<Handle, Pending> pending;
  std::chrono::milliseconds now{0};
  Handle next = 1;
};

}  // namespace veyrun::test
