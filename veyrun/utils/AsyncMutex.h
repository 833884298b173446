#pragma once

#include <coroutine>
#include <deque>

#include <qcoro/qcorotask.h>

namespace veyrun {

// First-come first-served asynchronous lock for coroutines on one thread (the UI
// thread). Not re-entrant: a holder that locks again waits for itself.
// The lock must outlive every waiter.
class AsyncMutex {
 public:
  // Held ownership; releasing it hands the lock to the oldest waiter.
  class Guard {
   public:
    Guard() = default;
    explicit Guard(AsyncMutex* mutex) : mutex(mutex) {}
    Guard(Guard&& other) noexcept : mutex(std::exchange(other.mutex, nullptr)) {}
    Guard& operator=(Guard&& other) noexcept;
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
    ~Guard() { release(); }
    void release();

   private:
    AsyncMutex* mutex = nullptr;
  };

  AsyncMutex() = default;
  AsyncMutex(const AsyncMutex&) = delete;
  AsyncMutex& operator=(const AsyncMutex&) = delete;

  [[nodiscard]] QCoro::Task<Guard> lock();
  [[nodiscard]] bool isLocked() const { return locked; }
  [[nodiscard]] std::size_t waiting() const { return waiters.size(); }

 private:
  struct Awaiter {
    AsyncMutex& mutex;
    bool await_ready() noexcept;
    void await_suspend(std::coroutine_handle<> handle) { mutex.waiters.push_back(handle); }
    void await_resume() noexcept {}
  };
  void unlock();

  bool locked = false;
  std::deque<std::coroutine_handle<>> waiters;
};

}  // namespace veyrun
