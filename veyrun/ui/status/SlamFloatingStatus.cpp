/*
 * Keeps the pill's whole state in one value and changes it through setState, which compares old
 * and new and emits only the signals concerned. A show starts a new generation with a zeroed
 * placement, layout then gives it its first place, and drop moves it to a side.
 */
#include "ui/status/SlamFloatingStatus.h"

#include "app/Messages.h"

namespace veyrun {

void SlamFloatingStatus::setState(State next) {
  if (next == state) return;
  const bool moved = next.placement != state.placement;
  const bool pill = next.shown != state.shown || next.generation != state.generation;
  // Stored before either signal, so slots of both already read the complete new state.
  state = next;
  if (moved) emit placementChanged();
  if (pill) emit shownChanged();
}

void SlamFloatingStatus::show() {
  laidOut = false;
  setState({.shown = true, .generation = state.generation + 1, .placement = {}});
}

void SlamFloatingStatus::remove() {
  State next = state;
  next.shown = false;
  setState(next);
}

void SlamFloatingStatus::layout(double screenHeight, double unit) {
  // Once per show: a repeated call must not move a pill the user has dragged back to its initial
  // place.
  if (laidOut) return;
  laidOut = true;
  place({.isLeft = false, .x = 10 * unit, .y = screenHeight * 0.8 + 55 * unit});
}

void SlamFloatingStatus::drop(double dx, double dy, double w, double h, double screenWidth,
                              double screenHeight, double unit) {
  place(checkOffset(
      dx, dy, {.w = w, .h = h, .width = screenWidth, .height = screenHeight, .margin = 10 * unit}));
}

FloatingPlacement SlamFloatingStatus::checkOffset(double dx, double dy,
                                                  const FloatingFrame& frame) {
  const double m = frame.margin;
  FloatingPlacement next;
  // The pill's centre decides, and the exact middle goes right. With width 400, w 100 and margin
  // 10, dx 150 puts the centre at 200: right side, x = 400 - 250 = 150. At dx 320 the right edge
  // 420 is cut to 390, so x = 10.
  next.isLeft = dx + frame.w / 2 < frame.width / 2;
  if (next.isLeft) {
    next.x = dx;
    if (dx < m) next.x = m;
    if (dx > frame.width - frame.w - m) next.x = frame.width - frame.w - m;
  } else {
    double right = dx + frame.w;
    if (right < frame.w + m) right = frame.w + m;
    if (right > frame.width - m) right = frame.width - m;
    next.x = frame.width - right;
  }
  // A drop below the limit rests one margin above it; one exactly at it stays.
  const double limit = frame.height - edgeBand - frame.h;
  next.y = dy;
  if (dy < edgeBand) next.y = edgeBand;
  if (dy > limit) next.y = limit - m;
  return next;
}

QString SlamFloatingStatus::tooltipText() const {
  return Messages::text(QStringLiteral("deviceStatusRemainPhotoCount"),
                        QStringLiteral("Photos to save"));
}

void SlamFloatingStatus::place(FloatingPlacement next) {
  State moved = state;
  moved.placement = next;
  setState(moved);
}

}  // namespace veyrun
