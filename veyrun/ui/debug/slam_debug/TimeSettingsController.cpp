/*
 * Keeps three clocks in one State: a one-second timer refreshes the computer's time and starts
 * network queries, while the scanner's clock is read on request or after a sync. Each update
 * copies the state, changes its own fields and passes it to setState, which signals only a
 * difference. The timer handle doubles as the running flag: onInit fills it, onClose empties it.
 */
#include "ui/debug/slam_debug/TimeSettingsController.h"

#include <cstdlib>

#include <QPointer>
#include <QTimeZone>

#include "slam/controllers/SlamRepository.h"
#include "widgets/overlay/ToastService.h"

namespace veyrun {

TimeSettingsController::TimeSettingsController(TimeSettingsDeps deps, QObject* parent)
    : QObject(parent), deps(std::move(deps)) {
  // Fills the computer's time before the first tick; its zone and GMT texts stay empty until then.
  state.phoneTime = this->deps.now();
}

TimeSettingsController::~TimeSettingsController() {
  onClose();
}

QString TimeSettingsController::phoneTimeText() const {
  return phoneTimeFormat(state.phoneTime);
}

// 19800 s gives 5 whole hours and a rest of 1800 s, so "GMT+5:30"; -12600 s gives "GMT-3:30". The
// sign is set apart because the division works on the magnitude, and zero reads "GMT+0".
QString TimeSettingsController::gmtText(qint64 offsetSeconds) {
  const qint64 magnitude = std::llabs(offsetSeconds);
  QString text =
      QStringLiteral("GMT") + (offsetSeconds < 0 ? u'-' : u'+') + QString::number(magnitude / 3600);
  const qint64 minutes = magnitude % 3600 / 60;
  if (minutes != 0) text += u':' + QStringLiteral("%1").arg(minutes, 2, 10, QChar(u'0'));
  return text;
}

QString TimeSettingsController::phoneTimeFormat(const QDateTime& time) {
  return time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

void TimeSettingsController::setState(State next) {
  if (next == state) return;
  state = std::move(next);
  emit changed();
}

void TimeSettingsController::onInit() {
  // A second call must not start a second chain of ticks.
  if (timer) return;
  schedule();
}

void TimeSettingsController::onClose() {
  if (!timer) return;
  deps.timers.cancel(*timer);
  timer.reset();
}

void TimeSettingsController::schedule() {
  timer = deps.timers.startSingleShot(tick, bound([this] {
                                        // An empty handle means the page was closed, and rearming
                                        // would bring the ticks back.
                                        if (!timer) return;
                                        // The timer fires once, so each tick arms the next, before
                                        // its own work, so that the work does not delay it.
                                        schedule();
                                        onTick();
                                      }));
}

void TimeSettingsController::onTick() {
  State next = state;
  next.phoneTime = deps.now();
  next.phoneZone = QString::fromUtf8(QTimeZone::systemTimeZoneId());
  next.phoneGmt = gmtText(next.phoneTime.offsetFromUtc());
  setState(std::move(next));
  // One query at a time: the ticks while one runs update the computer's clock alone.
  if (!querying) static_cast<void>(getCurrentNetworkTime());
}

OwnedTask<> TimeSettingsController::getCurrentNetworkTime() {
  // Set before the wait, because ticks go on during it and test this flag.
  querying = true;
  const std::optional<QDateTime> time = co_await deps.networkTime(networkTimeout);
  querying = false;
  // Copied after the wait: ticks may have moved the computer's clock on meanwhile, and an older
  // copy would set it back.
  State next = state;
  next.networkTime = time ? time->toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))
                          : QStringLiteral("获取失败");
  setState(std::move(next));
}

OwnedTask<> TimeSettingsController::getSystemTime() {
  const SlamDevicePtr device = deps.repository.currentDevice();
  if (!device) co_return;
  const std::optional<SlamTime> clock = co_await device->getSystemTime();
  if (!clock) co_return;
  State next = state;
  next.slamTime = clock->time;
  next.slamZone = clock->timezone;
  next.slamGmt = gmtText(clock->offset);
  setState(std::move(next));
}

OwnedTask<> TimeSettingsController::syncTime() {
  const SlamDevicePtr device = deps.repository.currentDevice();
  if (!device) co_return;
  const QString zone = co_await device->getSupportedTimezone();
  // The current time is taken only after the zone has arrived, so that wait does not make it
  // stale.
  const bool synced = co_await device->syncTime(deps.now(), zone);
  if (!synced) {
    deps.toasts.showToast(QStringLiteral("时间同步失败"));
    co_return;
  }
  // Reads the clock back so that the page shows what the scanner now reports.
  co_await getSystemTime();
}

}  // namespace veyrun
