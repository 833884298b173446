#pragma once

#include <chrono>
#include <optional>

#include <QtQml/qqmlregistration.h>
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
  QML_ELEMENT
  QML_UNCREATABLE("made by RtkSettingsPages with the form")
  Q_PROPERTY(bool nTripError READ nTripError NOTIFY stateChanged)
  Q_PROPERTY(bool rtcmTimeout READ rtcmTimeout NOTIFY stateChanged)
  Q_PROPERTY(QString serverAddress READ serverAddress NOTIFY stateChanged)
  Q_PROPERTY(QString username READ username NOTIFY stateChanged)
  Q_PROPERTY(QString mountPoint READ mountPoint NOTIFY stateChanged)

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

  [[nodiscard]] bool nTripError() const { return state.accountError; }
  [[nodiscard]] bool rtcmTimeout() const { return state.correctionTimeout; }
  [[nodiscard]] const std::optional<RtkSettings>& rtkSettings() const { return state.settings; }
  // The rows' values: "--" without settings, an empty part for a missing field.
  [[nodiscard]] QString serverAddress() const;
  [[nodiscard]] QString username() const;
  [[nodiscard]] QString mountPoint() const;

 signals:
  void stateChanged();

 private:
  struct State {
    std::optional<RtkSettings> settings;
    bool accountError = false;
    bool correctionTimeout = false;
    bool operator==(const State&) const = default;
  };
  void setState(State next);
  void schedulePoll();
  void setSettings(std::optional<RtkSettings> next);

  QPointer<SlamDevice> device;
  TimerSource& timers;
  State state;
  bool closed = false;
  quint64 newestRequest = 0;
  std::optional<TimerSource::Handle> poll;
  Subscription saves;
};

}  // namespace veyrun
