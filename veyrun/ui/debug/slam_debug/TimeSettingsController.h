#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include <QtQml/qqmlregistration.h>
#include <QDateTime>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include "utils/OwnedTask.h"
#include "widgets/dialog/TimerSource.h"

namespace veyrun {

class SlamRepository;
class ToastService;

struct TimeSettingsDeps {
  SlamRepository& repository;
  ToastService& toasts;
  TimerSource& timers;
  // The network time within the limit; none when no server answered.
  std::function<QCoro::Task<std::optional<QDateTime>>(std::chrono::milliseconds)> networkTime;
  std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
};

// The time page: the network time, the computer's clock and zone, and the current scanner's
// clock, each as the text the page shows. Ticks every second; a network query starts only
// when the previous one has ended. UI thread only; the deps outlive it.
class TimeSettingsController : public QObject, public TaskOwner {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by DiagnosticsPages for the time page")
  Q_PROPERTY(QString networkTimeText READ networkTimeText NOTIFY changed)
  Q_PROPERTY(QString phoneTimeText READ phoneTimeText NOTIFY changed)
  Q_PROPERTY(QString phoneZoneText READ phoneZoneText NOTIFY changed)
  Q_PROPERTY(QString phoneGmtText READ phoneGmtText NOTIFY changed)
  Q_PROPERTY(QString slamTimeText READ slamTimeText NOTIFY changed)
  Q_PROPERTY(QString slamZoneText READ slamZoneText NOTIFY changed)
  Q_PROPERTY(QString slamGmtText READ slamGmtText NOTIFY changed)

 public:
  static constexpr std::chrono::milliseconds tick{1000};
  static constexpr std::chrono::milliseconds networkTimeout{3000};

  explicit TimeSettingsController(TimeSettingsDeps deps, QObject* parent = nullptr);
  ~TimeSettingsController() override;

  [[nodiscard]] QString networkTimeText() const { return state.networkTime; }
  [[nodiscard]] QString phoneTimeText() const;
  [[nodiscard]] QString phoneZoneText() const { return state.phoneZone; }
  [[nodiscard]] QString phoneGmtText() const { return state.phoneGmt; }
  [[nodiscard]] QString slamTimeText() const { return state.slamTime; }
  [[nodiscard]] QString slamZoneText() const { return state.slamZone; }
  [[nodiscard]] QString slamGmtText() const { return state.slamGmt; }
  [[nodiscard]] bool isQuerying() const { return querying; }

  // "GMT" and the offset: whole hours as "+8" or "-5", other offsets with minutes ("+5:30").
  [[nodiscard]] static QString gmtText(qint64 offsetSeconds);
  // Date "T" time with milliseconds.
  [[nodiscard]] static QString phoneTimeFormat(const QDateTime& time);

  void onInit();
  void onClose();
  Q_INVOKABLE void sync() { static_cast<void>(syncTime()); }
  Q_INVOKABLE void readDeviceTime() { static_cast<void>(getSystemTime()); }

  OwnedTask<> getCurrentNetworkTime();
  OwnedTask<> getSystemTime();
  OwnedTask<> syncTime();

 signals:
  void changed();

 private:
  struct State {
    QString networkTime;
    QDateTime phoneTime;
    QString phoneZone;
    QString phoneGmt;
    QString slamTime;
    QString slamZone;
    QString slamGmt;
    bool operator==(const State&) const = default;
  };
  void setState(State next);
  void onTick();
  void schedule();

  TimeSettingsDeps deps;
  State state;
  std::optional<TimerSource::Handle> timer;
  bool querying = false;
};

}  // namespace veyrun
