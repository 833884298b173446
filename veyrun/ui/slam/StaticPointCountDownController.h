#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

#include "widgets/dialog/TimerSource.h"

namespace veyrun {

// One showing of the static control-point count-down: 80 s in 1 s ticks from onReady; at 0 the
// finish action runs once and the count stops. onClose stops it early, so a panel that left
// the screen neither counts on nor finishes. UI thread only; the timers outlive it.
class StaticPointCountDownController : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("its count-down source makes it")
  Q_PROPERTY(int remainSeconds READ remainSeconds NOTIFY remainSecondsChanged)
  Q_PROPERTY(QString remainText READ remainText NOTIFY remainSecondsChanged)

 public:
  static constexpr int startSeconds = 80;
  static constexpr std::chrono::milliseconds tick{1000};

  StaticPointCountDownController(TimerSource& timers, std::function<void()> onFinish,
                                 QObject* parent = nullptr);
  ~StaticPointCountDownController() override;

  void onInit();
  void onReady();
  Q_INVOKABLE void onClose();

  [[nodiscard]] int remainSeconds() const { return state.remain; }
  [[nodiscard]] QString remainText() const { return QString::number(state.remain); }
  [[nodiscard]] bool isCounting() const { return timer.has_value(); }

 signals:
  void remainSecondsChanged();
  // The count reached 0; emitted once, after the finish action.
  void finished();

 private:
  struct State {
    int remain = startSeconds;
    bool operator==(const State&) const = default;
  };
  void setState(State next);
  void startTimer();
  void onTick();

  TimerSource& timers;
  std::function<void()> onFinish;
  State state;
  std::optional<TimerSource::Handle> timer;
};

}  // namespace veyrun
