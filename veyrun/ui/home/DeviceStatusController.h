#pragma once

#include <optional>

#include <QtQml/qqmlregistration.h>
#include <QDateTime>
#include <QObject>
#include <QString>

#include "slam/models/MappingStatus.h"
#include "slam/models/SlamGen2Status.h"
#include "utils/Observable.h"
#include "widgets/dialog/TimerSource.h"

namespace veyrun {

class WallClock;

// The scanner's work and mapping states as the relay stream's JSON frames report them. Both
// are dropped after more than 10 whole seconds without a status message. UI thread only.
class DeviceStatusController : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the home page's state")
  Q_PROPERTY(bool hasDeviceStatus READ hasDeviceStatus NOTIFY statusChanged)
  Q_PROPERTY(bool hasMappingStatus READ hasMappingStatus NOTIFY statusChanged)

 public:
  static constexpr std::chrono::milliseconds tick{1000};
  static constexpr qint64 expirySeconds = 10;

  // Every reference outlives the controller; `messages` is the viewer's stream of JSON texts.
  DeviceStatusController(Broadcast<QString>& messages, TimerSource& timers, const WallClock& clock,
                         QObject* parent = nullptr);
  ~DeviceStatusController() override;

  [[nodiscard]] const std::optional<SlamGen2Status>& deviceStatus() const { return device; }
  [[nodiscard]] const std::optional<MappingStatus>& mappingStatus() const { return mapping; }
  [[nodiscard]] bool hasDeviceStatus() const { return device.has_value(); }
  [[nodiscard]] bool hasMappingStatus() const { return mapping.has_value(); }

  // Listens to the JSON texts.
  Q_INVOKABLE void onInit();
  // Starts the expiry tick (an earlier one is cancelled).
  Q_INVOKABLE void onReady();
  // Stops listening and ticking.
  Q_INVOKABLE void onClose();

  // One JSON text of the stream; not JSON or not a notification: dropped with a log line.
  void handleMessage(const QString& text);

 signals:
  void statusChanged();

 private:
  void scheduleTick();
  void onTick();
  void stopTick();

  Broadcast<QString>& messages;
  TimerSource& timers;
  const WallClock& clock;
  std::optional<SlamGen2Status> device;
  std::optional<MappingStatus> mapping;
  QDateTime lastMessage;
  Subscription subscription;
  std::optional<TimerSource::Handle> tickTimer;
};

}  // namespace veyrun
