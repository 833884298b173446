#pragma once

#include <chrono>

#include <qcoro/qcorotask.h>

#include "kavo/rtk/core/Completion.h"
#include "widgets/dialog/TimerSource.h"

namespace kavo {

// Resumes `delay` later on the timer source, so tests move the wait with their clock.
inline QCoro::Task<> sleepOn(veyrun::TimerSource& timers, std::chrono::milliseconds delay) {
  Completion<bool> done;
  (void)timers.startSingleShot(delay, [done]() mutable {
    if (const auto waiter = done.complete(true)) waiter.resume();
  });
  co_await done.awaiter();
}

}  // namespace kavo
