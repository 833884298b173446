#pragma once

#include <concepts>
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include <qcoro/qcorotask.h>

namespace veyrun {

// Thrown at the await of an owned coroutine whose owner has gone, so that the coroutine ends
// there with its locals released. Deliberately no std::exception: error handlers that take
// those let it pass, and a detached task that ends this way reports nothing.
struct OwnerGone {};

// Tells whether an owner is still there; copies outlive the owner.
class OwnerLife {
 public:
  OwnerLife() = default;
  explicit OwnerLife(std::shared_ptr<const bool> flag) : flag(std::move(flag)) {}
  [[nodiscard]] bool alive() const { return flag && *flag; }

 private:
  std::shared_ptr<const bool> flag;
};

// Base of every object that can go while its coroutines wait (screens, dialogs, page parts).
// Its member coroutines return `OwnedTask`; each of their awaits ends the coroutine, instead of
// resuming its body, once the owner has gone or ended its tasks. Callbacks handed to other parts
// are wrapped with `bound` for the same reason.
class TaskOwner {
 public:
  TaskOwner(const TaskOwner&) = delete;
  TaskOwner& operator=(const TaskOwner&) = delete;

  [[nodiscard]] OwnerLife life() const { return OwnerLife(open); }

 protected:
  TaskOwner() = default;
  ~TaskOwner() { *open = false; }

  // Ends every waiting coroutine at its next resume. An owner whose destructor body still
  // runs things that may resume them calls it first.
  void endTasks() { *open = false; }
  [[nodiscard]] bool tasksEnded() const { return !*open; }

  // Wraps a callback so that it does nothing once the owner has ended its tasks or gone.
  template <class F>
  [[nodiscard]] auto bound(F fn) const {
    return [life = life(), fn = std::move(fn)](auto&&... args) {
      if (life.alive()) fn(std::forward<decltype(args)>(args)...);
    };
  }

 private:
  std::shared_ptr<bool> open = std::make_shared<bool>(true);
};

template <class T = void>
class OwnedTask;

namespace detail {

// Reports an error that left a task nobody waits for (Detached.cpp).
void reportOwnedTaskError(const std::exception_ptr& error);

template <class A>
concept MemberCoAwait = requires(A&& a) {
  std::forward<A>(a).operator co_await();
};
template <class A>
concept FreeCoAwait = requires(A&& a) {
  operator co_await(std::forward<A>(a));
};
template <class A>
concept QtAwaitable = requires {
  typename QCoro::detail::awaiter_type_t<std::remove_cvref_t<A>>;
};

// The awaiter behind `co_await a`, as the language (or QCoro, for Qt types) would pick it.
// An awaiter passed as an lvalue is kept by reference, any other by value.
template <class A>
decltype(auto) awaiterOf(A&& a) {
  if constexpr (MemberCoAwait<A>) {
    return std::forward<A>(a).operator co_await();
  } else if constexpr (FreeCoAwait<A>) {
    return operator co_await(std::forward<A>(a));
  } else if constexpr (QtAwaitable<A>) {
    return QCoro::detail::awaiter_type_t<std::remove_cvref_t<A>>{a};
  } else if constexpr (std::is_lvalue_reference_v<A>) {
    return static_cast<A&&>(a);
  } else {
    return std::remove_cvref_t<A>(std::move(a));
  }
}

// One await of an owned coroutine: the inner awaiter's own, with the owner's life looked at
// when the coroutine is about to go on.
template <class Inner>
class BoundAwaiter {
 public:
  BoundAwaiter(Inner&& inner, OwnerLife life)
      : inner(std::forward<Inner>(inner)), life(std::move(life)) {}

  bool await_ready() { return !life.alive() || inner.await_ready(); }
  template <class Handle>
  auto await_suspend(Handle waiting) {
    return inner.await_suspend(std::coroutine_handle<>(waiting));
  }
  decltype(auto) await_resume() {
    if (!life.alive()) throw OwnerGone{};
    return inner.await_resume();
  }

 private:
  Inner inner;
  OwnerLife life;
};

template <class T>
struct OwnedResult {
  std::optional<T> value;
  template <class U = T>
  void return_value(U&& result) {
    value.emplace(std::forward<U>(result));
  }
  T take() { return std::move(*value); }
};
template <>
struct OwnedResult<void> {
  void return_void() {}
  void take() {}
};

template <class T>
class OwnedPromise : public OwnedResult<T> {
 public:
  // Member coroutines get their object first; no other form is allowed.
  template <class Owner, class... Args>
  requires std::derived_from<std::remove_cvref_t<Owner>, TaskOwner>
  explicit OwnedPromise(Owner& owner, Args&... /*args*/) : life(owner.life()) {}

  OwnedTask<T> get_return_object() noexcept;
  std::suspend_never initial_suspend() noexcept { return {}; }

  struct Final {
    bool await_ready() noexcept { return false; }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<OwnedPromise> self) noexcept {
      auto& promise = self.promise();
      if (promise.waiting) return promise.waiting;
      if (promise.dropped) {
        // Nobody holds the task any more: the frame is ours to free.
        if (promise.error) reportOwnedTaskError(promise.error);
        self.destroy();
      }
      return std::noop_coroutine();
    }
    void await_resume() noexcept {}
  };
  Final final_suspend() noexcept { return {}; }
  void unhandled_exception() { error = std::current_exception(); }

  template <class A>
  auto await_transform(A&& awaited) {
    using Inner = decltype(awaiterOf(std::forward<A>(awaited)));
    return BoundAwaiter<Inner>(awaiterOf(std::forward<A>(awaited)), life);
  }

  T result() {
    if (error) std::rethrow_exception(error);
    return this->take();
  }

  std::coroutine_handle<> waiting;
  std::exception_ptr error;
  bool dropped = false;

 private:
  OwnerLife life;
};

}  // namespace detail

// The task of a member coroutine of a `TaskOwner`. It starts at once, as a QCoro task does, and
// converts to one for callers that keep or detach QCoro tasks. Awaited after its owner has gone,
// it throws `OwnerGone`, so an owned coroutine awaiting it ends too. A task dropped before its
// coroutine ends lets it run on; the frame frees itself at the end.
template <class T>
class OwnedTask {
 public:
  using promise_type = detail::OwnedPromise<T>;
  using value_type = T;

  explicit OwnedTask(std::coroutine_handle<promise_type> frame) : frame(frame) {}
  OwnedTask(OwnedTask&& other) noexcept : frame(std::exchange(other.frame, {})) {}
  OwnedTask& operator=(OwnedTask&& other) noexcept {
    if (this != &other) {
      drop();
      frame = std::exchange(other.frame, {});
    }
    return *this;
  }
  ~OwnedTask() { drop(); }

  [[nodiscard]] bool isReady() const { return !frame || frame.done(); }

  auto operator co_await() const noexcept {
    struct Awaiter {
      std::coroutine_handle<promise_type> awaited;
      bool await_ready() const noexcept { return awaited.done(); }
      void await_suspend(std::coroutine_handle<> waiter) noexcept {
        awaited.promise().waiting = waiter;
      }
      T await_resume() { return awaited.promise().result(); }
    };
    return Awaiter{frame};
  }

  // For callers that hold, return or detach QCoro tasks.
  operator QCoro::Task<T>() && { return asQCoroTask(std::move(*this)); }

 private:
  static QCoro::Task<T> asQCoroTask(OwnedTask task) { co_return co_await task; }

  void drop() {
    if (!frame) return;
    if (frame.done()) {
      frame.destroy();
    } else {
      frame.promise().dropped = true;
    }
    frame = {};
  }

  std::coroutine_handle<promise_type> frame;
};

namespace detail {
template <class T>
OwnedTask<T> OwnedPromise<T>::get_return_object() noexcept {
  return OwnedTask<T>(std::coroutine_handle<OwnedPromise>::from_promise(*this));
}
}  // namespace detail

}  // namespace veyrun
