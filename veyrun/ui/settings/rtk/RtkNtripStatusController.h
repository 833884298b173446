#pragma once

#include <chrono>
#include <optional>

#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include "ui/settings/rtk/RtkSettings.h"
#include "utils/Observable.h"
#include "utils/OwnedTask.h"
#include "widgets/dialog/TimerSource.h"

namespace veyrun {

class SlamDevice;

// What a scanner reports about its NTRIP correction link: the caster settings it holds, read
// at the start and after every save of the form, and its two RTK status bits, polled every
// second while the panel is open. UI thread only.
class RtkNtripStatusController : public QObject, public TaskOwner {
  Q_OBJECT
  Q_PROPERTY(bool nTripError READ nTripError NOTIFY statusChanged)
  Q_PROPERTY(bool rtcmTimeout READ rtcmTimeout NOTIFY statusChanged)
  Q_PROPERTY(QString serverAddress READ serverAddress NOTIFY rtkSettingsChanged)
  Q_PROPERTY(QString username READ username NOTIFY rtkSettingsChanged)
  Q_PROPERTY(QString mountPoint READ mountPoint NOTIFY rtkSettingsChanged)

 public:
  static constexpr std::chrono::milliseconds pollPeriod{1000};

  // `device` is the route's scanner; null when none was set.
  RtkNtripStatusController(SlamDevice* device, TimerSource& timers, QObject* parent = nullptr);
  ~RtkNtripStatusController() override;

  void onInit();
  void onReady();
  void onClose();

  // Reloads the settings; only the answer of the newest request is applied.
  OwnedTask<> getRtkSettings();
  void checkRtkStatus();

  [[nodiscard]] bool nTripError() const { return accountError; }
  [[nodiscard]] bool rtcmTimeout() const { return correctionTimeout; }
  [[nodiscard]] const std::optional<RtkSettings>& rtkSettings() const { return settings; }
  // The rows' values: "--" without settings, an empty part for a missing field.
  [[nodiscard]] QString serverAddress() const;
  [[nodiscard]] QString username() const;
  [[nodiscard]] QString mountPoint() const;

 signals:
  void statusChanged();
  void rtkSettingsChanged();

 private:
  void schedulePoll();
  void setSettings(std::optional<RtkSettings> next);

  QPointer<SlamDevice> device;
  TimerSource& timers;
  std::optional<RtkSettings> settings;
  bool accountError = false;
  bool correctionTimeout = false;
  bool closed = false;
  quint64 newestRequest = 0;
  std::optional<TimerSource::Handle> poll;
  Subscription saves;
};

}  // namespace veyrun
