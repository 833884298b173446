#include "widgets/dialog/QtTimerSource.h"

namespace veyrun {
namespace {
// A timer may be cancelled from inside its own callback; deleting it there
// would pull the object out from under Qt's signal emission.
void retire(std::unique_ptr<QTimer> timer) {
  timer->stop();
  timer.release()->deleteLater();
}
}  // namespace

QtTimerSource::~QtTimerSource() {
  for (auto& [handle, timer] : timers) timer->stop();
}

TimerSource::Handle QtTimerSource::startSingleShot(std::chrono::milliseconds delay,
                                                   std::function<void()> callback) {
  const Handle handle = nextHandle++;
  auto timer = std::make_unique<QTimer>();
  timer->setSingleShot(true);
  QObject::connect(timer.get(), &QTimer::timeout, timer.get(),
                   [this, handle, callback = std::move(callback)] {
                     const auto it = timers.find(handle);
                     if (it == timers.end()) return;
                     retire(std::move(it->second));
                     timers.erase(it);
                     callback();
                   });
  timer->start(delay);
  timers.emplace(handle, std::move(timer));
  return handle;
}

void QtTimerSource::cancel(Handle handle) {
  const auto it = timers.find(handle);
  if (it == timers.end()) return;
  retire(std::move(it->second));
  timers.erase(it);
}

}  // namespace veyrun
