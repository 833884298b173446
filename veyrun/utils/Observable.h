#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <QCoreApplication>
#include <QMetaObject>

namespace veyrun {

// Ends a listener's registration when it goes out of scope.
class Subscription {
 public:
  Subscription() = default;
  explicit Subscription(std::function<void()> cancel) : cancelFn(std::move(cancel)) {}
  Subscription(Subscription&& other) noexcept : cancelFn(std::exchange(other.cancelFn, {})) {}
  Subscription& operator=(Subscription&& other) noexcept {
    if (this != &other) {
      cancel();
      cancelFn = std::exchange(other.cancelFn, {});
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() { cancel(); }
  void cancel() {
    if (auto fn = std::exchange(cancelFn, {})) fn();
  }

 private:
  std::function<void()> cancelFn;
};

namespace detail {
template <class T>
struct Listeners {
  std::map<std::uint64_t, std::function<void(const T&)>> byId;
  std::uint64_t nextId = 0;

  Subscription add(const std::shared_ptr<Listeners>& self, std::function<void(const T&)> fn) {
    const auto id = nextId++;
    byId.emplace(id, std::move(fn));
    return Subscription([weak = std::weak_ptr<Listeners>(self), id] {
      if (auto alive = weak.lock()) alive->byId.erase(id);
    });
  }
};
}  // namespace detail

// A broadcast stream: every value added reaches the listeners registered at that
// moment, on a later turn of the event loop (never inside the caller of add).
// Listeners that subscribe later do not see earlier values.
template <class T>
class Broadcast {
 public:
  [[nodiscard]] Subscription listen(std::function<void(const T&)> fn) {
    return listeners->add(listeners, std::move(fn));
  }

  void add(T value) {
    std::vector<std::uint64_t> ids;
    for (const auto& entry : listeners->byId) ids.push_back(entry.first);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [weak = std::weak_ptr(listeners), ids = std::move(ids), value = std::move(value)] {
          for (const auto id : ids) {
            auto alive = weak.lock();
            if (!alive) return;
            // Copy the callback: a listener may cancel itself while running.
            if (auto it = alive->byId.find(id); it != alive->byId.end()) {
              auto fn = it->second;
              fn(value);
            }
          }
        },
        Qt::QueuedConnection);
  }

 private:
  std::shared_ptr<detail::Listeners<T>> listeners = std::make_shared<detail::Listeners<T>>();
};

// A value that tells its listeners, synchronously, when it changes.
template <class T>
class Observable {
 public:
  Observable() = default;
  explicit Observable(T initial) : current(std::move(initial)) {}

  [[nodiscard]] const T& value() const { return current; }

  void set(T next) {
    if (next == current) return;
    current = std::move(next);
    const auto snapshot = listeners->byId;
    for (const auto& [id, fn] : snapshot) {
      if (listeners->byId.contains(id)) fn(current);
    }
  }

  [[nodiscard]] Subscription listen(std::function<void(const T&)> fn) {
    return listeners->add(listeners, std::move(fn));
  }

 private:
  T current{};
  std::shared_ptr<detail::Listeners<T>> listeners = std::make_shared<detail::Listeners<T>>();
};

}  // namespace veyrun
