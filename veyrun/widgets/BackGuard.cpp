#include "widgets/BackGuard.h"

#include <exception>

#include <QScopeGuard>

#include "utils/Detached.h"
#include "utils/log/LogUtils.h"

namespace veyrun {

BackGuard::BackGuard(TimerSource& timers) : timers(timers) {}

BackGuard::~BackGuard() {
  if (clearTimer) timers.cancel(*clearTimer);
}

OwnedTask<> BackGuard::press(BackPress onBackPress, std::function<void()> closeRoute) {
  if (busy) co_return;
  busy = true;
  // Also when closing the route throws: a guard left set would ignore every later tap.
  const auto release = qScopeGuard([this] { clearLater(); });
  bool close = true;
  if (onBackPress) {
    const auto answer = co_await ask(std::move(onBackPress));
    if (answer) {
      close = *answer;
    } else {
      LogUtils::e(QStringLiteral("PageHeader"), QStringLiteral("onBackPress"),
                  QStringLiteral("Something went wrong ") + answer.error());
    }
  }
  if (close && closeRoute) closeRoute();
}

QCoro::Task<tl::expected<bool, QString>> BackGuard::ask(BackPress onBackPress) {
  try {
    co_return co_await onBackPress();
  } catch (const OwnerGone&) {
    // The page that was asked went meanwhile: its route is not closed on its behalf.
    co_return false;
  } catch (...) {
    co_return tl::unexpected(describeException(std::current_exception()));
  }
}

void BackGuard::clearLater() {
  if (clearTimer) timers.cancel(*clearTimer);
  clearTimer = timers.startSingleShot(std::chrono::seconds(1), [this] {
    clearTimer.reset();
    busy = false;
  });
}

}  // namespace veyrun
