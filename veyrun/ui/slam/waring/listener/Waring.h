#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

#include "ui/slam/waring/WaringInfo.h"
#include "ui/slam/waring/listener/WaringListener.h"
#include "widgets/dialog/TimerSource.h"

namespace veyrun {

// A warning source that reports once a second while anyone listens: the first listener
// starts it, the last one leaving stops its timer and whatever it subscribed to.
// UI thread only; the timers outlive the source.
class Waring {
 public:
  static constexpr std::chrono::milliseconds tickInterval{1000};

  Waring(WaringGroup group, TimerSource& timers);
  virtual ~Waring();
  Waring(const Waring&) = delete;
  Waring& operator=(const Waring&) = delete;

  void addListener(WaringListener& listener);
  void removeListener(WaringListener& listener);
  [[nodiscard]] bool isRunning() const { return timer.has_value(); }
  [[nodiscard]] std::size_t listenerCount() const { return listeners.size(); }
  [[nodiscard]] WaringGroup group() const { return waringGroup; }

 protected:
  virtual void startListen() = 0;
  // Drops what startListen subscribed to; the timer is the base's.
  virtual void stopListen() {}
  // Runs `tick` every second from one second on, until the source stops.
  void startTimer(std::function<void()> tick);
  void notifyListeners(const WaringList& warings);

 private:
  void arm();

  WaringGroup waringGroup;
  TimerSource& timers;
  std::vector<WaringListener*> listeners;
  std::function<void()> onTick;
  std::optional<TimerSource::Handle> timer;
};

}  // namespace veyrun
