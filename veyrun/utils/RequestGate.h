#pragma once

#include <memory>
#include <optional>
#include <utility>

namespace veyrun {

// Admits one request of a kind at a time: a periodic tick whose request of that kind is still
// out skips it, so a slow scanner cannot pile requests up or let an old answer win. Entering
// gives a pass that leaves the gate when it goes, on every path out of the request (a throw
// included); a pass may outlive its gate.
class RequestGate {
 public:
  class Pass {
   public:
    explicit Pass(std::shared_ptr<bool> busy) : busy(std::move(busy)) {}
    Pass(Pass&& other) noexcept = default;
    Pass& operator=(Pass&& other) noexcept {
      if (this != &other) {
        leave();
        busy = std::move(other.busy);
      }
      return *this;
    }
    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;
    ~Pass() { leave(); }

   private:
    void leave() {
      if (busy) *std::exchange(busy, {}) = false;
    }
    std::shared_ptr<bool> busy;
  };

  // A pass, or none while another request of this kind is out.
  [[nodiscard]] std::optional<Pass> tryEnter() {
    if (*busy) return std::nullopt;
    *busy = true;
    return std::optional<Pass>(std::in_place, busy);
  }
  [[nodiscard]] bool isBusy() const { return *busy; }

 private:
  std::shared_ptr<bool> busy = std::make_shared<bool>(false);
};

}  // namespace veyrun
