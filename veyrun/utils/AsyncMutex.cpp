#include "utils/AsyncMutex.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace veyrun {

AsyncMutex::Guard& AsyncMutex::Guard::operator=(Guard&& other) noexcept {
  if (this != &other) {
    release();
    mutex = std::exchange(other.mutex, nullptr);
  }
  return *this;
}

void AsyncMutex::Guard::release() {
  if (auto* held = std::exchange(mutex, nullptr)) held->unlock();
}

bool AsyncMutex::Awaiter::await_ready() noexcept {
  if (mutex.locked) return false;
  mutex.locked = true;
  return true;
}

QCoro::Task<AsyncMutex::Guard> AsyncMutex::lock() {
  co_await Awaiter{*this};
  co_return Guard(this);
}

void AsyncMutex::unlock() {
  if (waiters.empty()) {
    locked = false;
    return;
  }
  // The lock passes straight to the next waiter (it stays locked), resumed on a
  // later turn of the event loop so the releasing coroutine finishes first.
  const std::coroutine_handle<> next = waiters.front();
  waiters.pop_front();
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [next] { next.resume(); }, Qt::QueuedConnection);
}

}  // namespace veyrun
