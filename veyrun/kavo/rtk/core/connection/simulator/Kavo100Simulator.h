#pragma once

#include <memory>
#include <utility>
#include <vector>

#include <QRandomGenerator>
#include <QString>

#include "kavo/rtk/core/connection/Connection.h"
#include "utils/Observable.h"
#include "widgets/dialog/TimerSource.h"

namespace kavo {

// A KAVO100 without hardware: once connected it sends its error report, fix, dilutions and
// error estimates every second and answers a few commands as the receiver does. It never
// acknowledges "NTRIP", "SPPK" or "ROVER", so those end by their time-out. UI thread only.
class Kavo100Simulator final : public Connection {
 public:
  // `timers` must outlive the simulator; `seed` fixes the randomised fixes.
  explicit Kavo100Simulator(veyrun::TimerSource& timers,
                            quint32 seed = QRandomGenerator::global()->generate());
  ~Kavo100Simulator() override;

  [[nodiscard]] veyrun::Broadcast<QString>& data() override { return texts; }
  [[nodiscard]] veyrun::Broadcast<ConnectState>& connectState() override { return states; }
  [[nodiscard]] bool isConnected() const override { return state == ConnectState::connected; }
  // Always true; returns 5 s after the ticks began.
  QCoro::Task<bool> connect() override;
  void write(const QString& text, std::function<void()> onError) override;
  QCoro::Task<> disconnect() override;

  static constexpr std::chrono::milliseconds tickPeriod{1000};
  static constexpr std::chrono::milliseconds textGap{10};
  static constexpr std::chrono::milliseconds randomPeriod{5000};
  static constexpr std::chrono::milliseconds apnStoreDelay{100};
  static constexpr std::chrono::milliseconds connectWait{5000};

 private:
  void startTick();
  void publishFrom(std::size_t index);
  void randomise();
  void setPeriodic(const QString& key, QString text);
  void setErrorReport(const QStringList& fields);

  veyrun::TimerSource& timers;
  QRandomGenerator random;
  ConnectState state = ConnectState::disconnected;
  veyrun::Broadcast<QString> texts;
  veyrun::Broadcast<ConnectState> states;
  // In the order they go out: "ECODE", "GPGGA", "GPGSA", "GPGST".
  std::vector<std::pair<QString, QString>> periodic;
  QString apnReply;
  veyrun::TimerSource::Handle tickTimer = 0;
  veyrun::TimerSource::Handle gapTimer = 0;
  veyrun::TimerSource::Handle randomTimer = 0;
  std::vector<veyrun::TimerSource::Handle> apnTimers;
};

}  // namespace kavo
