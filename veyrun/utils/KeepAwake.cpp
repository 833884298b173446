#include "utils/KeepAwake.h"

#include "utils/ScreenSaverKeepAwake.h"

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
  auto claim = std::exchange(owner, nullptr);
  if (claim && *claim) (*claim)->letGo();
}

KeepAwake::KeepAwake(KeepAwakeBackend& backend) : backend(backend) {}

KeepAwake::~KeepAwake() {
  *self = nullptr;
  if (count > 0) backend.release();
}

KeepAwake& KeepAwake::instance() {
  static ScreenSaverKeepAwake screenSaver;
  static KeepAwake layer(screenSaver);
  return layer;
}

KeepAwakeHold KeepAwake::hold(const QString& reason) {
  if (count++ == 0) backend.inhibit(reason);
  return KeepAwakeHold(self);
}

void KeepAwake::letGo() {
  if (count > 0 && --count == 0) backend.release();
}

}  // namespace veyrun
