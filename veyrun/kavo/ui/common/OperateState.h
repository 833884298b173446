#pragma once

#include <memory>

namespace kavo {

// The operations a form controller has in progress, as bits. Immutable, and without value
// equality: every change is a new object, so a state holding it is always delivered anew.
// Copies of one object are equal.
class OperateState {
 public:
  // The saving bit of the APN and CORS forms, and a start tried on the static station.
  static constexpr int defaultMask = 2;

  // Not explicit, so a state's member can start as `{}`.
  OperateState() : OperateState(0) {}
  explicit OperateState(int flags) : identity(std::make_shared<const int>(flags)) {}

  [[nodiscard]] int flags() const { return *identity; }
  [[nodiscard]] bool has(int mask = defaultMask) const { return (flags() & mask) == mask; }
  [[nodiscard]] OperateState add(int mask = defaultMask) const {
    return OperateState(flags() | mask);
  }
  // Clears the mask only when all its bits are set; otherwise the bits stay (a new object).
  [[nodiscard]] OperateState remove(int mask = defaultMask) const {
    return OperateState(has(mask) ? flags() & ~mask : flags());
  }

  friend bool operator==(const OperateState& a, const OperateState& b) {
    return a.identity == b.identity;
  }

 private:
  std::shared_ptr<const int> identity;
};

}  // namespace kavo
