#pragma once

#include <memory>
#include <optional>

#include <QObject>
#include <QString>
#include <QVariantList>

#include <qcoro/qcorotask.h>

#include "slam/models/BatterySafeStatus.h"
#include "slam/status_dialog/PeriodicTick.h"
#include "utils/OwnedTask.h"
#include "utils/RequestGate.h"

namespace veyrun {

class SlamDevice;
class SlamSeries2nd;
class TimerSource;

// The battery view of a second-generation scanner: the ten safety conditions of its smart
// battery, read at once and then every 3 s while the view is open. Until a battery record
// has arrived every condition is unknown, never clear. One battery request at a time.
// UI thread only; the device and the timers must outlive it.
class SorvikBatteryStateController : public QObject, public TaskOwner {
  Q_OBJECT
  Q_PROPERTY(QString title READ title NOTIFY statusChanged)
  Q_PROPERTY(QString subtitle READ subtitle NOTIFY statusChanged)
  // Maps of "text" and "state" ("set", "clear" or "unknown"), in the list's order.
  Q_PROPERTY(QVariantList rows READ rows NOTIFY statusChanged)
  Q_PROPERTY(bool isClosed READ isClosed NOTIFY closedChanged)

 public:
  SorvikBatteryStateController(SlamSeries2nd& device, TimerSource& timers,
                               QObject* parent = nullptr);
  ~SorvikBatteryStateController() override;

  // The view of `device`; none for a first-generation scanner or one of unknown model.
  [[nodiscard]] static std::unique_ptr<SorvikBatteryStateController> show(SlamDevice& device,
                                                                          TimerSource& timers);

  // Reads at once and starts the 3 s poll.
  void onInit();
  // Stops the poll; an answer still out changes nothing.
  void onClose();

  [[nodiscard]] QString title() const;
  [[nodiscard]] QString subtitle() const;
  [[nodiscard]] QVariantList rows() const;
  [[nodiscard]] const std::optional<BatterySafeStatus>& status() const { return safeStatus; }
  [[nodiscard]] bool isClosed() const { return closed; }

  // The close icon or a tap outside.
  Q_INVOKABLE void close();

 signals:
  void statusChanged();
  void closedChanged();

 private:
  OwnedTask<> poll();

  SlamSeries2nd& device;
  work::PeriodicTick timer;
  RequestGate gate;
  std::optional<BatterySafeStatus> safeStatus;
  bool closed = false;
};

}  // namespace veyrun
