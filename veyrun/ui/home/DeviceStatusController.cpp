/*
 * Keeps the newest device and mapping states carried by a stream of JSON texts and forgets both
 * when the stream goes quiet. onInit subscribes handleMessage, which parses each text, replaces
 * the matching state and renews lastMessage. onReady starts a chain of single-shot timers whose
 * onTick compares lastMessage with the injected clock. onClose ends both, but leaves the last
 * states readable.
 */
#include "ui/home/DeviceStatusController.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QLoggingCategory>

#include "slam/src/protocol/DeviceNotification.h"
#include "ui/home/WallClock.h"

namespace veyrun {
namespace {
Q_LOGGING_CATEGORY(deviceStatusLog, "veyrun.ui.home.status")
}

DeviceStatusController::DeviceStatusController(Broadcast<QString>& messages, TimerSource& timers,
                                               const WallClock& clock, QObject* parent)
    : QObject(parent), messages(messages), timers(timers), clock(clock), lastMessage(clock.now()) {}

DeviceStatusController::~DeviceStatusController() {
  stopTick();
}

void DeviceStatusController::onInit() {
  subscription = messages.listen([this](const QString& text) { handleMessage(text); });
}

void DeviceStatusController::onReady() {
  stopTick();
  scheduleTick();
}

void DeviceStatusController::onClose() {
  subscription.cancel();
  stopTick();
}

void DeviceStatusController::handleMessage(const QString& text) {
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) {
    qCWarning(deviceStatusLog) << "status text is not a JSON object:" << error.errorString();
    return;
  }
  const RecordResult<DeviceNotification> notification =
      DeviceNotification::fromJson(document.object());
  if (!notification) {
    qCWarning(deviceStatusLog) << "status text is not a notification";
    return;
  }
  qCDebug(deviceStatusLog).noquote() << "onNotification: " + notification->method;
  bool changed = false;
  if (notification->method == QLatin1String("OnDeviceStatus")) {
    if (RecordResult<SlamGen2Status> status = SlamGen2Status::fromMap(notification->params)) {
      device = std::move(*status);
      changed = true;
    } else {
      qCWarning(deviceStatusLog) << "device status without its codes dropped";
      return;
    }
  } else if (notification->method == QLatin1String("OnMappingStatus")) {
    if (RecordResult<MappingStatus> status = MappingStatus::fromJson(notification->params)) {
      mapping = *status;
      changed = true;
    } else {
      qCWarning(deviceStatusLog) << "mapping status without its fields dropped";
      return;
    }
  }
  // Notifications of other methods also get here, so they keep the stored states alive without a
  // signal. A status that fails to parse has returned above and does not extend their life.
  lastMessage = clock.now();
  if (changed) emit statusChanged();
}

void DeviceStatusController::scheduleTick() {
  tickTimer = timers.startSingleShot(tick, [this] {
    // The timer has just fired, so its handle is dropped before anything else; stopTick then
    // cannot cancel a spent one.
    tickTimer.reset();
    onTick();
    scheduleTick();
  });
}

void DeviceStatusController::onTick() {
  // secsTo counts whole seconds: 10.9 s of silence gives 10 and keeps the states, 11 s drops them.
  if (lastMessage.secsTo(clock.now()) <= expirySeconds) return;
  // With nothing left to drop, a silent stream causes no signal on each further tick.
  if (!device && !mapping) return;
  device.reset();
  mapping.reset();
  emit statusChanged();
}

void DeviceStatusController::stopTick() {
  if (tickTimer) timers.cancel(*tickTimer);
  tickTimer.reset();
}

}  // namespace veyrun
