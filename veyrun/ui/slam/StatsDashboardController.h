#pragma once

#include <functional>
#include <optional>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

#include "slam/helper/LossRateEvent.h"
#include "ui/slam/LimitMemoryInfo.h"
#include "ui/slam/SystemMemory.h"
#include "utils/Observable.h"
#include "widgets/dialog/TimerSource.h"

namespace veyrun {

// The statistics dashboard's figures: the live hub's package counters as they change, and
// the memory figures read at once and then every second. UI thread only; the collaborators
// outlive it.
class StatsDashboardController final : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("WorkPageParts opens it")
  Q_PROPERTY(QString receivedPackages READ receivedPackages NOTIFY lossRateChanged)
  Q_PROPERTY(QString receivedData READ receivedData NOTIFY lossRateChanged)
  Q_PROPERTY(bool showMemory READ showMemory CONSTANT)
  Q_PROPERTY(QString appMemory READ appMemory NOTIFY stateChanged)
  Q_PROPERTY(QString usedMemory READ usedMemory NOTIFY stateChanged)
  Q_PROPERTY(QString totalMemory READ totalMemory NOTIFY stateChanged)

 public:
  static constexpr std::chrono::milliseconds readInterval{1000};
  using LossRates = std::function<Subscription(std::function<void(const LossRateEvent&)>)>;

  struct Deps {
    TimerSource& timers;
    SystemMemory& memory;
    LossRates lossRates;
    // The memory section shows in the development environment only.
    bool showMemory = false;
  };

  explicit StatsDashboardController(Deps deps, QObject* parent = nullptr);
  ~StatsDashboardController() override;

  void onInit();
  void onClose();

  [[nodiscard]] const LimitMemoryInfo& memoryInfo() const { return state.memory; }
  [[nodiscard]] QString receivedPackages() const { return QString::number(lossRate.total); }
  [[nodiscard]] QString receivedData() const { return QString::number(lossRate.receivedData); }
  [[nodiscard]] bool showMemory() const { return deps.showMemory; }
  [[nodiscard]] QString appMemory() const { return state.memory.appText(); }
  [[nodiscard]] QString usedMemory() const { return state.memory.usedText(); }
  [[nodiscard]] QString totalMemory() const { return state.memory.totalText(); }

 signals:
  void stateChanged();
  // Apart: the counters move with every package.
  void lossRateChanged();

 private:
  struct State {
    LimitMemoryInfo memory;
    bool operator==(const State&) const = default;
  };
  void setState(State next);
  void readDeviceInfo();
  void arm();

  Deps deps;
  State state;
  LossRateEvent lossRate;
  Subscription lossRateWatch;
  std::optional<TimerSource::Handle> timer;
};

}  // namespace veyrun
