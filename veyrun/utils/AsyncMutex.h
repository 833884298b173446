#pragma once

#include <coroutine>
#include <deque>
#include <memory>
#include <utility>

namespace veyrun {

// First-come first-served asynchronous lock for coroutines on one thread (the UI
// thread). Not re-entrant: a holder that locks again waits for itself.
// The lock must outlive every waiter.
class AsyncMutex {
  struct Turn;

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

  // What `co_await lock()` waits on; it yields the Guard. It lives in the waiting coroutine's
  // frame, so a frame destroyed while it waits takes its place out of the line, or passes on
  // the lock already handed to it.
  class Waiter {
   public:
    explicit Waiter(AsyncMutex& mutex) : mutex(mutex) {}
    // GCC 12 moves the awaiter into the coroutine frame before awaiting it; a waiter that
    // already stands in line is never moved.
    Waiter(Waiter&& other) noexcept : mutex(other.mutex), turn(std::move(other.turn)) {}
    Waiter(const Waiter&) = delete;
    Waiter& operator=(const Waiter&) = delete;
    Waiter& operator=(Waiter&&) = delete;
    ~Waiter();

    bool await_ready() noexcept;
    void await_suspend(std::coroutine_handle<> handle);
    Guard await_resume() noexcept;

   private:
    AsyncMutex& mutex;
    std::shared_ptr<Turn> turn;
  };

  AsyncMutex() = default;
  AsyncMutex(const AsyncMutex&) = delete;
  AsyncMutex& operator=(const AsyncMutex&) = delete;

  [[nodiscard]] Waiter lock() { return Waiter(*this); }
  [[nodiscard]] bool isLocked() const { return locked; }
  [[nodiscard]] std::size_t waiting() const { return waiters.size(); }

 private:
  // One waiter's place in line. Shared with the queued resumption, which must find out
  // whether the waiter is still there when its turn comes.
  struct Turn {
    std::coroutine_handle<> waiter;
    bool handedOver = false;  // the lock is this waiter's; its resumption is queued
  };

  void unlock();

  bool locked = false;
  std::deque<std::shared_ptr<Turn>> waiters;
};

}  // namespace veyrun
