#pragma once

#include <coroutine>
#include <memory>
#include <optional>
#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

namespace veyrun {
namespace detail {

// A signal's arguments without the tag a private signal ends with (an empty class).
template <class... Args>
struct SignalArgs {
  static constexpr std::size_t count = sizeof...(Args);
};
template <class First, class... Rest>
struct SignalArgs<First, Rest...> {
  using Last = std::tuple_element_t<sizeof...(Rest), std::tuple<First, Rest...>>;
  static constexpr std::size_t count =
      sizeof...(Rest) + 1 - (std::is_empty_v<std::decay_t<Last>> ? 1 : 0);
};

template <std::size_t Count, class... Args>
struct SignalValue;
template <class... Args>
struct SignalValue<1, Args...> {
  using type = std::decay_t<std::tuple_element_t<0, std::tuple<Args...>>>;
  template <class... Given>
  static type of(const Given&... given) {
    return std::get<0>(std::forward_as_tuple(given...));
  }
};
template <std::size_t Count, class... Args>
struct SignalValue {
  template <std::size_t... I>
  static auto pick(std::index_sequence<I...>)
      -> std::tuple<std::decay_t<std::tuple_element_t<I, std::tuple<Args...>>>...>;
  using type = decltype(pick(std::make_index_sequence<Count>()));
  template <class... Given>
  static type of(const Given&... given) {
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
      return type(std::get<I>(std::forward_as_tuple(given...))...);
    }(std::make_index_sequence<Count>());
  }
};

template <class Value>
struct SignalWaitState {
  bool ended = false;
  std::optional<Value> value;
  std::coroutine_handle<> waiter;
  QMetaObject::Connection fired;
  QMetaObject::Connection gone;

  static void end(const std::shared_ptr<SignalWaitState>& state, std::optional<Value> outcome) {
    if (state->ended) return;
    state->ended = true;
    state->value = std::move(outcome);
    QObject::disconnect(state->fired);
    QObject::disconnect(state->gone);
    if (!state->waiter) return;
    // A later turn, never inside the emitter: the sender may be on its way out.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [state] {
          if (auto next = std::exchange(state->waiter, {})) next.resume();
        },
        Qt::QueuedConnection);
  }
};

}  // namespace detail

// Awaits the next emission of a signal, or the end of its sender: the signal's argument (a
// tuple for none or several), or no value when the sender went first or was already gone.
// Unlike a plain signal wait it always completes, on a later turn of the event loop.
template <class Value>
class SignalWait {
 public:
  using State = detail::SignalWaitState<Value>;
  explicit SignalWait(std::shared_ptr<State> state) : state(std::move(state)) {}

  [[nodiscard]] bool await_ready() const noexcept { return state->ended; }
  void await_suspend(std::coroutine_handle<> waiting) { state->waiter = waiting; }
  std::optional<Value> await_resume() { return std::move(state->value); }

 private:
  std::shared_ptr<State> state;
};

template <class Sender, class Class, class... Args>
requires std::derived_from<Sender, Class>
[[nodiscard]] auto nextSignal(Sender* sender, void (Class::*signal)(Args...)) {
  using Picked = detail::SignalValue<detail::SignalArgs<Args...>::count, Args...>;
  using Value = typename Picked::type;
  using State = detail::SignalWaitState<Value>;
  auto state = std::make_shared<State>();
  if (!sender) {
    state->ended = true;
    return SignalWait<Value>(state);
  }
  const std::weak_ptr<State> weak = state;
  state->fired = QObject::connect(
      sender, signal, sender,
      [weak](const std::decay_t<Args>&... args) {
        if (const auto alive = weak.lock()) State::end(alive, Picked::of(args...));
      },
      Qt::DirectConnection);
  state->gone = QObject::connect(
      sender, &QObject::destroyed, QCoreApplication::instance(),
      [weak] {
        if (const auto alive = weak.lock()) State::end(alive, std::nullopt);
      },
      Qt::DirectConnection);
  return SignalWait<Value>(state);
}

}  // namespace veyrun
