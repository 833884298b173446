#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <variant>

#include "utils/Observable.h"

namespace kavo {

// Tells a waiting handler whether its controller is still open. A handler copies it before
// it waits and looks at it after; the flag outlives the controller.
class ControllerLife {
 public:
  ControllerLife() = default;
  explicit ControllerLife(std::shared_ptr<const bool> flag) : flag(std::move(flag)) {}
  [[nodiscard]] bool alive() const { return flag && *flag; }

 private:
  std::shared_ptr<const bool> flag;
};

// The module's form controllers: events go in through `add`, immutable states come out on
// one stream (an equal state is not delivered again) and one-off notices on another. After
// `close` nothing is delivered, no event is handled, and guarded callbacks do nothing.
// `State` needs `==`. Handlers that wait are QCoro tasks holding a `life()`. UI thread only.
template <class State, class Event, class Notice = std::monostate>
class StateController {
 public:
  explicit StateController(State initial) : current(std::move(initial)) {}
  virtual ~StateController() { *open = false; }
  StateController(const StateController&) = delete;
  StateController& operator=(const StateController&) = delete;

  [[nodiscard]] const State& state() const { return current; }
  [[nodiscard]] bool isClosed() const { return !*open; }

  // Called with each new state, synchronously, from the next change on.
  [[nodiscard]] veyrun::Subscription listenState(std::function<void(const State&)> fn) {
    return stateListeners->add(stateListeners, std::move(fn));
  }
  [[nodiscard]] veyrun::Subscription listenNotice(std::function<void(const Notice&)> fn) {
    return noticeListeners->add(noticeListeners, std::move(fn));
  }

  void add(const Event& event) {
    if (*open) onEvent(event);
  }

  // Ends the controller once; `onClose` runs before the streams go quiet.
  void close() {
    if (!*open) return;
    onClose();
    *open = false;
    stateListeners->byId.clear();
    noticeListeners->byId.clear();
  }

 protected:
  virtual void onEvent(const Event& event) = 0;
  virtual void onClose() {}

  void emitState(State next) {
    if (!*open || next == current) return;
    current = std::move(next);
    deliver(stateListeners, current);
  }
  void notify(const Notice& notice) {
    if (*open) deliver(noticeListeners, notice);
  }

  [[nodiscard]] ControllerLife life() const { return ControllerLife(open); }

  // Wraps a callback of another part so that it does nothing once the controller is closed
  // or gone.
  template <class F>
  [[nodiscard]] auto guarded(F fn) const {
    return [life = life(), fn = std::move(fn)](auto&&... args) {
      if (life.alive()) fn(std::forward<decltype(args)>(args)...);
    };
  }

 private:
  template <class T>
  static void deliver(const std::shared_ptr<veyrun::detail::Listeners<T>>& list, const T& value) {
    const auto snapshot = list->byId;
    for (const auto& [id, fn] : snapshot) {
      if (list->byId.contains(id)) fn(value);
    }
  }

  State current;
  std::shared_ptr<bool> open = std::make_shared<bool>(true);
  std::shared_ptr<veyrun::detail::Listeners<State>> stateListeners =
      std::make_shared<veyrun::detail::Listeners<State>>();
  std::shared_ptr<veyrun::detail::Listeners<Notice>> noticeListeners =
      std::make_shared<veyrun::detail::Listeners<Notice>>();
};

}  // namespace kavo
