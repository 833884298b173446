/*
 * Keeps the state of one toast and one busy overlay, and emits a change signal only when either
 * really differs. A toast is stored through setToast(), and a single-shot timer hides it again.
 * Busy calls edit a map of numbered holds, after which the overlay is worked out anew from the
 * newest entry. A BusyHold carries just a guarded pointer and a number, and its calls come back to
 * the service, which ignores numbers no longer in the map.
 */
#include "widgets/overlay/ToastService.h"

#include <algorithm>
#include <cmath>
#include <utility>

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
  // The timer of the toast before must go first, or it would hide the new toast too early.
  stopToastTimer();
  setToast({.visible = true,
            .text = text,
            .centered = placement == ToastPlacement::center,
            .onTop = placement == ToastPlacement::top,
            .background = background.value_or(QColor())});
  toastTimer = timers.startSingleShot(duration, [this] {
    // The timer has fired, so its handle is dropped before hideToast() could cancel it.
    toastTimer.reset();
    hideToast();
  });
}

void ToastService::hideToast() {
  stopToastTimer();
  setToast({});
}

namespace {

std::optional<double> clampedProgress(std::optional<double> progress) {
  // NaN and infinities become 0, since clamp cannot order NaN; 1.7 becomes 1, and an absent
  // progress stays absent.
  if (progress) *progress = std::isfinite(*progress) ? std::clamp(*progress, 0.0, 1.0) : 0.0;
  return progress;
}

}  // namespace

BusyHold ToastService::holdBusy(const QString& text, std::optional<double> progress) {
  const std::uint64_t hold = nextHold++;
  holds[hold] = {.shown = {.busy = true, .text = text, .progress = clampedProgress(progress)},
                 .ownerGone = {}};
  showNewestHold();
  return BusyHold(*this, hold);
}

BusyHold ToastService::holdBusy(const QObject& owner, const QString& text,
                                std::optional<double> progress) {
  BusyHold made = holdBusy(text, progress);
  // The connection is kept so that release() can cut it. The lambda captures the number, not the
  // BusyHold, because that object may be moved or gone by then.
  holds[made.id].ownerGone =
      connect(&owner, &QObject::destroyed, this, [this, hold = made.id] { release(hold); });
  return made;
}

void ToastService::update(std::uint64_t hold, const QString& text, std::optional<double> progress) {
  const auto found = holds.find(hold);
  if (found == holds.end()) return;
  found->second.shown.text = text;
  found->second.shown.progress = clampedProgress(progress);
  showNewestHold();
}

void ToastService::release(std::uint64_t hold) {
  const auto found = holds.find(hold);
  if (found == holds.end()) return;
  disconnect(found->second.ownerGone);
  holds.erase(found);
  showNewestHold();
}

void ToastService::showNewestHold() {
  // The map is sorted by number, so its last entry is the newest: with holds 1 and 2, ending 2
  // brings back the text of 1, while ending 1 leaves 2 shown.
  setOverlay(holds.empty() ? Overlay{} : holds.rbegin()->second.shown);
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

BusyHold::BusyHold(ToastService& service, std::uint64_t id) : service(&service), id(id) {}

BusyHold::~BusyHold() {
  release();
}

BusyHold::BusyHold(BusyHold&& other) noexcept
    : service(std::move(other.service)), id(std::exchange(other.id, 0)) {}

BusyHold& BusyHold::operator=(BusyHold&& other) noexcept {
  if (this != &other) {
    // The hold this object already has must end before its number is overwritten, or nothing could
    // release it by that number.
    release();
    service = std::move(other.service);
    id = std::exchange(other.id, 0);
  }
  return *this;
}

void BusyHold::update(const QString& text, std::optional<double> progress) {
  if (service && id != 0) service->update(id, text, progress);
}

void BusyHold::release() {
  const std::uint64_t ended = std::exchange(id, 0);
  if (service && ended != 0) service->release(ended);
  service.clear();
}

bool BusyHold::held() const {
  return service && id != 0 && service->holds.contains(id);
}

}  // namespace veyrun
