/*
 * Lets a test play an RTK receiver by hand: listeners register for fix quality or connection
 * state, and each value the test sends reaches them before the call returns.
 */
#pragma once

#include <functional>
#include <map>

#include "kavo/rtk/core/RtkReceiverFeed.h"

namespace veyrun::test {

// The receiver's two streams, delivered at once as the module does on the UI thread.
class ScriptedReceiver final : public RtkReceiverFeed {
 public:
  Subscription gnssQualities(std::function<void(kavo::GpsState)> fn) override {
    return add(qualities, std::move(fn));
  }
  Subscription connectionStates(std::function<void(bool)> fn) override {
    return add(connections, std::move(fn));
  }
  void fix(kavo::GpsState quality) { tell(qualities, quality); }
  void setConnected(bool connected) { tell(connections, connected); }
  [[nodiscard]] bool hasListeners() const { return !qualities.empty() || !connections.empty(); }

 private:
  template <class T>
  Subscription add(std::map<int, std::function<void(T)>>& to, std::function<void(T)> fn) {
    const int id = nextId++;
    to.emplace(id, std::move(fn));
    // The cancel function refers to the map, so the receiver must outlive its subscriptions.
    return Subscription([&to, id] { to.erase(id); });
  }
  template <class T>
  static void tell(const std::map<int, std::function<void(T)>>& to, T value) {
    // Callbacks may subscribe or cancel while the loop runs because it walks a copy; one cancelled
    // midway still gets this value.
    const auto snapshot = to;
    for (const auto& [id, fn] : snapshot) fn(value);
  }

  std::map<int, std::function<void(kavo::GpsState)>> qualities;
  std::map<int, std::function<void(bool)>> connections;
  int nextId = 0;
};

}  // namespace veyrun::test
