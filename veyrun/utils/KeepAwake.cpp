/*
 * Counts claims on a backend: the first hold inhibits and the last one let go releases. Holds
 * reach the owner through a shared pointer cell that its destructor nulls, so a hold may outlive
 * it.
 */
#include "utils/KeepAwake.h"

namespace veyrun {

KeepAwakeHold::KeepAwakeHold(std::shared_ptr<KeepAwake*> owner) : owner(std::move(owner)) {}

KeepAwakeHold::KeepAwakeHold(KeepAwakeHold&& other) noexcept : owner(std::move(other.owner)) {}

KeepAwakeHold& KeepAwakeHold::operator=(KeepAwakeHold&& other) noexcept {
  if (this != &other) {
    reset();
    owner = std::move(other.owner);
  }
  return *this;
}

void KeepAwakeHold::reset() {
  // Emptied before letting go, so a second reset() cannot give back the same claim twice.
  auto claim = std::exchange(owner, nullptr);
  if (claim && *claim) (*claim)->letGo();
}

KeepAwake::KeepAwake(KeepAwakeBackend& backend) : backend(backend) {}

KeepAwake::~KeepAwake() {
  *self = nullptr;
  if (count > 0) backend.release();
}

KeepAwakeHold KeepAwake::hold(const QString& reason) {
  // The backend gets the reason of the first hold; reasons of overlapping holds are not passed on.
  if (count++ == 0) backend.inhibit(reason);
  return KeepAwakeHold(self);
}

void KeepAwake::letGo() {
  if (count > 0 && --count == 0) backend.release();
}

}  // namespace veyrun
