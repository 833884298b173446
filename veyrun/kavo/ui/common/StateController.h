#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <variant>

#include "utils/Observable.h"
#include "utils/OwnedTask.h"

namespace kavo {

// The module's form controllers: events go in through `add`, immutable states come out on
// one stream (an equal state is not delivered again) and one-off notices on another. After
// `close` nothing is delivered, no event is handled, bound callbacks do nothing and waiting
// handlers (owned tasks) end at their next resume. `State` needs `==`. UI thread only.
template <class State, class Event, class Notice = std::monostate>
class StateController : public veyrun::TaskOwner {
 public:
  explicit StateController(State initial) : current(std::move(initial)) {}
  virtual ~StateController() { endTasks(); }
  StateController(const StateController&) = delete;
  StateController& operator=(const StateController&) = delete;

  [[nodiscard]] const State& state() const { return current; }
  [[nodiscard]] bool isClosed() const { return tasksEnded(); }

  // Called with each new state, synchronously, from the next change on.
  [[nodiscard]] veyrun::Subscription listenState(std::function<void(const State&)> fn) {
    return stateListeners->add(stateListeners, std::move(fn));
  }
  [[nodiscard]] veyrun::Subscription listenNotice(std::function<void(const Notice&)> fn) {
    return noticeListeners->add(noticeListeners, std::move(fn));
  }

  void add(const Event& event) {
    if (!isClosed()) onEvent(event);
  }

  // Ends the controller once; `onClose` runs before the streams go quiet.
  void close() {
    if (isClosed()) return;
    onClose();
    endTasks();
    stateListeners->byId.clear();
    noticeListeners->byId.clear();
  }

 protected:
  virtual void onEvent(const Event& event) = 0;
  virtual void onClose() {}

  void emitState(State next) {
    if (isClosed() || next == current) return;
    current = std::move(next);
    deliver(stateListeners, current);
  }
  void notify(const Notice& notice) {
    if (!isClosed()) deliver(noticeListeners, notice);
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
  std::shared_ptr<veyrun::detail::Listeners<State>> stateListeners =
      std::make_shared<veyrun::detail::Listeners<State>>();
  std::shared_ptr<veyrun::detail::Listeners<Notice>> noticeListeners =
      std::make_shared<veyrun::detail::Listeners<Notice>>();
};

}  // namespace kavo
