#include "widgets/BackGuard.h"

#include "utils/log/LogUtils.h"
#include "widgets/dialog/QtTimerSource.h"

namespace veyrun {
namespace {
QtTimerSource& processTimers() {
  static QtTimerSource timers;
  return timers;
}
}  // namespace

BackGuard::BackGuard(TimerSource& timers) : timers(timers) {}

BackGuard& BackGuard::pageHeader() {
  static BackGuard guard(processTimers());
  return guard;
}

BackGuard& BackGuard::slamSettingHeader() {
  static BackGuard guard(processTimers());
  return guard;
}

QCoro::Task<> BackGuard::press(BackPress onBackPress, std::function<void()> closeRoute) {
  if (busy) co_return;
  busy = true;
  bool close = true;
  if (onBackPress) {
    const auto answer = co_await onBackPress();
    if (answer) {
      close = *answer;
    } else {
      LogUtils::e(QStringLiteral("PageHeader"), QStringLiteral("onBackPress"),
                  QStringLiteral("Something went wrong ") + answer.error());
    }
  }
  if (close && closeRoute) closeRoute();
  (void)timers.startSingleShot(std::chrono::seconds(1), [this] { busy = false; });
}

}  // namespace veyrun
