/*
 * Turns a horizontal drag into a knob position and, on release, into an unlock or a spring-back. A
 * press has to come first: it sets the width and start point that the later calls measure against.
 */
#include "kavo/ui/common/GestureUnlock.h"

namespace kavo {

void GestureUnlockState::setBlockSize(double size) {
  if (size == block) return;
  block = size;
  Q_EMIT changed();
}

void GestureUnlockState::setDragOffset(double value) {
  if (value == offset) return;
  offset = value;
  Q_EMIT changed();
}

double GestureUnlockState::knobPosition() const {
  if (controlWidth == 0) return 0;
  // With a block of 50 and a width of 300, an offset of 100 puts the knob at 75, and from 275 on
  // it stays at 250.
  if (offset < block / 2) return 0;
  const double end = controlWidth - block;
  if (offset - block / 2 > end) return end;
  return offset - block / 2;
}

void GestureUnlockState::press(double x, double currentWidth) {
  controlWidth = currentWidth > 0 ? currentWidth : 0;
  down = x;
  Q_EMIT changed();
}

void GestureUnlockState::drag(double x) {
  if (outsideKnob()) return;
  setDragOffset(x - down < 0 ? 0 : x - down);
}

GestureUnlockState::Release GestureUnlockState::release() {
  if (outsideKnob()) return Release::Ignored;
  // Exact equality works because the clamp returns this same expression.
  if (controlWidth > 0 && knobPosition() == controlWidth - block) {
    Q_EMIT unlocked();
    return Release::Unlocked;
  }
  return Release::SpringBack;
}

}  // namespace kavo
