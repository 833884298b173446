#include "widgets/overlay/ToastService.h"

#include <algorithm>
#include <cmath>

#include "utils/AppInstance.h"

namespace veyrun {

ToastService::ToastService(TimerSource& timers, QObject* parent)
    : QObject(parent), timers(timers) {}

ToastService::~ToastService() {
  stopToastTimer();
}

ToastService& ToastService::instance() {
  return AppInstance<ToastService>::get();
}

void ToastService::showToast(const QString& text, ToastLength length, ToastPlacement placement,
                             std::optional<QColor> background) {
  showToastFor(text, length == ToastLength::long_ ? longDuration : shortDuration, placement,
               std::move(background));
}

void ToastService::showToastFor(const QString& text, std::chrono::milliseconds duration,
                                ToastPlacement placement, std::optional<QColor> background) {
  stopToastTimer();
  setToast({.visible = true,
            .text = text,
            .centered = placement == ToastPlacement::center,
            .onTop = placement == ToastPlacement::top,
            .background = background.value_or(QColor())});
  toastTimer = timers.startSingleShot(duration, [this] {
    toastTimer.reset();
    hideToast();
  });
}

void ToastService::hideToast() {
  stopToastTimer();
  setToast({});
}

void ToastService::showBusy(const QString& text, std::optional<double> progress) {
  if (progress) *progress = std::isfinite(*progress) ? std::clamp(*progress, 0.0, 1.0) : 0.0;
  holds[0] = {.busy = true, .text = text, .progress = progress};
  showNewestHold();
}

void ToastService::hideBusy() {
  holds.erase(0);
  showNewestHold();
}

ToastService::BusyHold ToastService::holdBusy(const QString& text) {
  const BusyHold hold = nextHold++;
  holds[hold] = {.busy = true, .text = text, .progress = std::nullopt};
  showNewestHold();
  return hold;
}

void ToastService::releaseBusy(BusyHold hold) {
  if (hold == 0) return;
  holds.erase(hold);
  showNewestHold();
}

void ToastService::showNewestHold() {
  setOverlay(holds.empty() ? Overlay{} : holds.rbegin()->second);
}

void ToastService::setToast(Toast next) {
  if (next == toast) return;
  toast = std::move(next);
  Q_EMIT toastChanged();
}

void ToastService::setOverlay(Overlay next) {
  if (next == overlay) return;
  overlay = std::move(next);
  Q_EMIT busyChanged();
}

void ToastService::stopToastTimer() {
  if (toastTimer) timers.cancel(*std::exchange(toastTimer, std::nullopt));
}

}  // namespace veyrun
