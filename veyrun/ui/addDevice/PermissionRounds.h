#pragma once

#include <chrono>
#include <functional>

#include <qcoro/qcorotask.h>

#include "ui/capture/TimerSleep.h"
#include "widgets/dialog/TimerSource.h"

namespace veyrun {

// The BLE pages' rule for the Bluetooth permission: ask, and after a refusal ask again after a
// pause, a bounded number of times; the caller waits for the adapter's next change after that.
// A pause between asks keeps a layer that refuses without asking from being asked in a loop.
// `gone` is checked after every wait and ends the round with false once it says so. Both
// functions are the caller's named locals: it awaits the round, so they outlive it.
struct PermissionRounds {
  static constexpr std::chrono::milliseconds pause{3000};
  static constexpr int asks = 5;
};

inline QCoro::Task<bool> askPermissionRounds(const std::function<QCoro::Task<bool>()>& request,
                                             TimerSource& timers,
                                             const std::function<bool()>& gone) {
  for (int ask = 1; ask <= PermissionRounds::asks; ++ask) {
    const bool granted = co_await request();
    if (gone()) co_return false;
    if (granted) co_return true;
    if (ask == PermissionRounds::asks) break;
    co_await TimerSleep{timers, PermissionRounds::pause};
    if (gone()) co_return false;
  }
  co_return false;
}

}  // namespace veyrun
