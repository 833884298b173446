#pragma once

namespace veyrun {

// Admits one request of a kind at a time: a periodic tick whose request of that kind is still
// out skips it, so a slow scanner cannot pile requests up or let an old answer win.
class RequestGate {
 public:
  [[nodiscard]] bool tryEnter() {
    if (busy) return false;
    busy = true;
    return true;
  }
  void leave() { busy = false; }
  [[nodiscard]] bool isBusy() const { return busy; }

 private:
  bool busy = false;
};

}  // namespace veyrun
