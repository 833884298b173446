#include "utils/AsyncMutex.h"

#include <algorithm>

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

AsyncMutex::Waiter::~Waiter() {
  // Only a waiter whose coroutine was destroyed while suspended still has its turn here.
  if (!turn) return;
  if (!turn->handedOver) {
    std::erase(mutex.waiters, turn);
    return;
  }
  // The lock is this waiter's already: the queued resumption must find nobody, and the lock
  // goes on to the next in line.
  turn->waiter = {};
  mutex.unlock();
}

bool AsyncMutex::Waiter::await_ready() noexcept {
  if (mutex.locked) return false;
  mutex.locked = true;
  return true;
}

void AsyncMutex::Waiter::await_suspend(std::coroutine_handle<> handle) {
  turn = std::make_shared<Turn>(Turn{.waiter = handle});
  mutex.waiters.push_back(turn);
}

AsyncMutex::Guard AsyncMutex::Waiter::await_resume() noexcept {
  turn.reset();
  return Guard(&mutex);
}

void AsyncMutex::unlock() {
  if (waiters.empty()) {
    locked = false;
    return;
  }
  // The lock passes straight to the next waiter (it stays locked), resumed on a
  // later turn of the event loop so the releasing coroutine finishes first.
  std::shared_ptr<Turn> next = std::move(waiters.front());
  waiters.pop_front();
  next->handedOver = true;
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [next] {
        if (next->waiter) next->waiter.resume();
      },
      Qt::QueuedConnection);
}

}  // namespace veyrun
