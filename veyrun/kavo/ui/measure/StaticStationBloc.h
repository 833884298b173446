#pragma once

#include <array>
#include <optional>
#include <variant>

#include <qcoro/qcorotask.h>
#include <QString>

#include "kavo/data/Schemas.h"
#include "kavo/ui/common/OperateState.h"
#include "kavo/ui/common/StateController.h"
#include "utils/OwnedTask.h"

namespace kavo {

class KavoRepository;
class ProjectRepository;
class KavoConfigManager;
class StaticBaseConfig;
class DeviceInfoConfig;

// The sampling frequencies offered, in this order, Hz.
inline constexpr std::array<int, 2> samplingFrequencyValues{1, 5};

struct StaticStationState {
  // The bits of `operateState`: a start tried, an end tried.
  static constexpr int savingFlag = 2;
  static constexpr int stoppingFlag = 4;

  std::optional<CoordPoint> point;
  int samplingFrequencyIndex = 0;
  // Metres.
  std::optional<double> deviceHeight;
  OperateState operateState;

  struct Changes {
    std::optional<std::optional<CoordPoint>> point = {};
    std::optional<int> samplingFrequencyIndex = {};
    std::optional<std::optional<double>> deviceHeight = {};
    std::optional<OperateState> operateState = {};
  };
  [[nodiscard]] StaticStationState copyWith(const Changes& changes) const;

  // Of the point's BLH form, degrees and metres; none without it.
  [[nodiscard]] std::optional<double> latitude() const;
  [[nodiscard]] std::optional<double> longitude() const;
  [[nodiscard]] std::optional<double> height() const;
  [[nodiscard]] bool isStopping() const { return operateState.has(stoppingFlag); }

  bool operator==(const StaticStationState& other) const;
};

enum class StaticStationResult {
  noDevice,
  pointEmpty,
  startSuccess,
  stopSuccess,
  startTimeout,
  stopTimeout
};

struct InitStaticStation {};
struct SamplingFrequencyChanged {
  int index = 0;
};
struct PointChanged {
  CoordPoint point;
};
struct DeviceHeightChanged {
  QString text;
};
struct SetPPK {};
struct StopPPK {};
struct StaticStationResultChanged {
  StaticStationResult result = StaticStationResult::noDevice;
};
using StaticStationEvent =
    std::variant<InitStaticStation, SamplingFrequencyChanged, PointChanged, DeviceHeightChanged,
                 SetPPK, StopPPK, StaticStationResultChanged>;

struct StaticStationDeps {
  KavoRepository& receivers;
  ProjectRepository& projects;
  KavoConfigManager& configs;
};

// The static station: presets the point and the device height of the last start, starts the
// receiver's static recording ("SPPK") at the chosen point and ends it ("ROVER"). The
// outcomes reach the notice listeners on a later turn of the event loop, in the order
// pushed. A refused command ("NACK") ends the attempt as a time-out does. UI thread only.
class StaticStationBloc final
    : public StateController<StaticStationState, StaticStationEvent, StaticStationResult> {
 public:
  explicit StaticStationBloc(StaticStationDeps deps);
  // On the run's repositories and configuration.
  StaticStationBloc();

 protected:
  void onEvent(const StaticStationEvent& event) override;

 private:
  veyrun::OwnedTask<> initialise();
  veyrun::OwnedTask<> start();
  veyrun::OwnedTask<> stop();
  void onResult(StaticStationResult result);
  void storeLastStart();
  void post(StaticStationResult result);

  StaticStationDeps deps;
  StaticBaseConfig* staticBaseConfig = nullptr;
  DeviceInfoConfig* deviceInfoConfig = nullptr;
};

}  // namespace kavo
