/*
 * Runs the life of one overlay entry at a time, from request to removal. `show` only records the
 * wish and raises the id; `mounted` with that id creates the window state, and `firstFrameDrawn`
 * adds the size that drags need. After that, single-shot timers drive the expand animation and the
 * delayed measuring. Since handlers and signal receivers can remove the window in the middle of a
 * call, code that runs after a notification checks `window` again.
 */
#include "kavo/ui/status/StatusFloatingWindow.h"

#include <algorithm>

#include "widgets/DesignSize.h"

namespace kavo {

StatusFloatingWindow::StatusFloatingWindow(veyrun::TimerSource& timers, ReceiverStreams& receivers,
                                           QObject* parent)
    : QObject(parent), timers(timers), statusController(receivers) {}

StatusFloatingWindow::~StatusFloatingWindow() {
  // The timer callbacks capture `this`, so none may stay pending once the object is gone.
  stopTimers();
}

void StatusFloatingWindow::show(bool expanded, std::function<void(bool)> onExpandChanged) {
  // `remove` acts on built entries only. One still waiting to be built is replaced by raising the
  // id, which makes a late `mounted` for it be ignored.
  if (isShowing()) remove();
  held = true;
  built = false;
  removed = false;
  ++currentId;
  pendingExpanded = expanded;
  pendingHandler = std::move(onExpandChanged);
  Q_EMIT entryChanged();
}

void StatusFloatingWindow::remove() {
  if (!isShowing()) return;
  built = false;
  removed = true;
  stopTimers();
  window.reset();
  Q_EMIT entryChanged();
  Q_EMIT drawn();
}

void StatusFloatingWindow::mounted(int id) {
  // Rejects a removed entry, an outdated id and a second report for the same entry; the last would
  // otherwise reset the state and find the handler already moved away.
  if (!entryActive() || id != currentId || built) return;
  built = true;
  // Assigned rather than emplaced: clang 14 judged the nested state not default-constructible
  // while its class was still being read.
  window = WindowState{};
  window->startExpanded = pendingExpanded;
  window->onExpandChanged = std::move(pendingHandler);
  // The value starts at 1 before the listener is attached, so only the value set next is
  // reported: a window started collapsed reports false once, an expanded one true once.
  window->expandValue = 1;
  setExpandValue(window->startExpanded ? 1 : 0);
}

void StatusFloatingWindow::firstFrameDrawn(double width, double height, double unit) {
  // Runs once per entry; later sizes arrive through `resized`.
  if (!window || window->initialized) return;
  window->unit = unit;
  measure(width, height);
  window->initialized = true;
  Q_EMIT drawn();
}

void StatusFloatingWindow::resized(double width, double height) {
  if (!window) return;
  // Each resize restarts the wait, so a burst is measured once, with its last size.
  timers.cancel(measureTimer);
  measureTimer = timers.startSingleShot(remeasureDelay, [this, width, height] {
    measureTimer = 0;
    if (!window || !window->initialized) return;
    measure(width, height);
    Q_EMIT drawn();
  });
}

void StatusFloatingWindow::toggle() {
  if (!window) return;
  // During an animation the target decides, not the value: a tap while collapsing from 0.7 towards
  // 0 opens again.
  const bool opening = animationTimer != 0 ? window->animationTarget < 1 : window->expandValue < 1;
  animateTo(opening ? 1 : 0);
}

void StatusFloatingWindow::dragBy(double dx, double dy, double itemWidth, double itemHeight) {
  if (!window || !window->initialized) return;
  auto& at = currentPosition();
  // The first drag in an orientation starts from the default position; from then on that
  // orientation keeps its own.
  const QPointF from = at.value_or(position());
  // The floor of 0 keeps the clamp's range valid when the item is larger than the screen. With a
  // screen 400 wide and an item of 100, x stays within 0 to 300.
  const double maxX = std::max(0.0, window->screenWidth - itemWidth);
  const double maxY = std::max(0.0, window->screenHeight - itemHeight);
  at = QPointF(std::clamp(from.x() + dx, 0.0, maxX), std::clamp(from.y() + dy, 0.0, maxY));
  Q_EMIT drawn();
}

QPointF StatusFloatingWindow::position() const {
  if (!window) return {};
  const auto& at = window->isPortrait ? window->portraitPosition : window->landscapePosition;
  // Until dragged, the window sits 10 units from the left at 80% of the height: unit 2 and height
  // 1000 give (20, 800).
  return at.value_or(QPointF(10 * window->unit, 0.8 * window->screenHeight));
}

void StatusFloatingWindow::measure(double width, double height) {
  window->screenWidth = width;
  window->screenHeight = height;
  window->isPortrait =
      veyrun::getScreenOrientation(QSizeF(width, height)) == veyrun::ScreenOrientation::portrait;
}

std::optional<QPointF>& StatusFloatingWindow::currentPosition() {
  return window->isPortrait ? window->portraitPosition : window->landscapePosition;
}

void StatusFloatingWindow::setExpandValue(double value) {
  window->expandValue = value;
  Q_EMIT drawn();
  // The handler may remove the window.
  if ((value == 0 || value == 1) && window && window->onExpandChanged) {
    // The handler is copied because removing the window destroys the stored one while it is still
    // running. Values between 0 and 1 are drawn but not reported.
    const auto handler = window->onExpandChanged;
    handler(value == 1);
  }
}

void StatusFloatingWindow::animateTo(double target) {
  timers.cancel(animationTimer);
  animationTimer = 0;
  if (window->expandValue == target) return;
  window->animationFrom = window->expandValue;
  window->animationTarget = target;
  window->animationFrame = 0;
  animationTimer = timers.startSingleShot(frameInterval, [this] { onAnimationFrame(); });
}

void StatusFloatingWindow::onAnimationFrame() {
  // This handle is spent; zero tells `toggle` that no animation is pending.
  animationTimer = 0;
  if (!window) return;
  ++window->animationFrame;
  // The whole span takes expandDuration; a partial one its share of it.
  const double step = double(frameInterval.count()) / double(expandDuration.count());
  // Each frame covers 20/200 = 0.1, so 0 to 1 takes ten frames and a collapse from 0.3 takes
  // three. The small tolerance below absorbs rounding, and the last frame sets the exact target,
  // which the report in `setExpandValue` compares with 0 and 1.
  const double travelled = step * window->animationFrame;
  const double span = std::abs(window->animationTarget - window->animationFrom);
  if (travelled >= span - 1e-9) {
    setExpandValue(window->animationTarget);
    return;
  }
  const double direction = window->animationTarget > window->animationFrom ? 1 : -1;
  setExpandValue(window->animationFrom + direction * travelled);
  if (window) {
    animationTimer = timers.startSingleShot(frameInterval, [this] { onAnimationFrame(); });
  }
}

void StatusFloatingWindow::stopTimers() {
  timers.cancel(animationTimer);
  timers.cancel(measureTimer);
  animationTimer = 0;
  measureTimer = 0;
}

}  // namespace kavo
