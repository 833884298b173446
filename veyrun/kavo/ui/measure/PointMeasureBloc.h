#pragma once

#include <array>
#include <optional>
#include <variant>

#include <qcoro/qcorotask.h>
#include <QString>

#include "kavo/data/Schemas.h"
#include "kavo/rtk/PointMeasureHelper.h"
#include "kavo/rtk/core/GpsState.h"
#include "kavo/rtk/core/status/GnssStatus.h"
#include "kavo/rtk/device/PointMeasure.h"
#include "kavo/ui/common/StateController.h"
#include "kavo/ui/measure/PointName.h"
#include "utils/Observable.h"
#include "utils/OwnedTask.h"

namespace kavo {

class KavoRepository;
class ProjectRepository;
class KavoConfigManager;
class DeviceInfoConfig;

// The sample counts the operator picks from, in this order.
inline constexpr std::array<int, 5> samplingTimesValues{5, 10, 20, 35, 50};

struct PointMeasureState {
  // Height of the antenna phase centre above the mark, metres.
  double antennaHeight = 0.0;
  GpsState gpsState = GpsState::unavailable;
  int samplingTimesIndex = 0;
  int solSatellite = 0;
  // Only idle and measuring occur here.
  MeasureState measureState = MeasureState::idle;
  PointName name = PointName::pure();

  struct Changes {
    std::optional<double> antennaHeight = {};
    std::optional<GpsState> gpsState = {};
    std::optional<MeasureState> measureState = {};
    std::optional<PointName> name = {};
    std::optional<int> samplingTimesIndex = {};
    std::optional<int> solSatellite = {};
  };
  [[nodiscard]] PointMeasureState copyWith(const Changes& changes) const;
  [[nodiscard]] int samplingTimes() const { return samplingTimesValues.at(samplingTimesIndex); }
  bool operator==(const PointMeasureState&) const = default;
};

struct InitialPointMeasure {};
struct AntennaHeightChanged {
  QString text;
};
struct PointNameChanged {
  QString text;
};
struct SamplingTimesChanged {
  int index = 0;
};
struct GpsInfoChanged {
  GnssStatus status;
};
struct StartPointMeasure {};
struct StopPointMeasure {};
struct MeasureStateChanged {
  MeasureState state = MeasureState::idle;
};
using PointMeasureEvent =
    std::variant<InitialPointMeasure, AntennaHeightChanged, PointNameChanged, SamplingTimesChanged,
                 GpsInfoChanged, StartPointMeasure, StopPointMeasure, MeasureStateChanged>;

// What ended a measurement without a point. `saveFailed`: the point was measured but could
// not be stored.
enum class Error { noDevice, parameterError, gpsUnavailable, timeout, cancel, saveFailed };

enum class PointMeasureMessageType { measureSuccess, measureStart, measuring, measureError };
[[nodiscard]] QString messageTypeName(PointMeasureMessageType type);

struct MeasureProgress {
  int count = 0;
  int total = 0;
  bool operator==(const MeasureProgress&) const = default;
};

struct PointMeasureMessage {
  PointMeasureMessageType type = PointMeasureMessageType::measureStart;
  std::variant<std::monostate, CoordPoint, MeasureProgress, Error> data;

  [[nodiscard]] static PointMeasureMessage measureSuccess(CoordPoint point) {
    return {PointMeasureMessageType::measureSuccess, std::move(point)};
  }
  [[nodiscard]] static PointMeasureMessage measureStart() {
    return {PointMeasureMessageType::measureStart, std::monostate{}};
  }
  [[nodiscard]] static PointMeasureMessage measuring(int count, int total) {
    return {PointMeasureMessageType::measuring, MeasureProgress{count, total}};
  }
  [[nodiscard]] static PointMeasureMessage measureError(Error error) {
    return {PointMeasureMessageType::measureError, error};
  }
};

struct PointMeasureDeps {
  KavoRepository& receivers;
  ProjectRepository& projects;
  KavoConfigManager& configs;
};

// The point measurement screen's controller: names the point, takes the antenna height and
// the sample count, runs one measurement on the current receiver and stores the averaged
// point, reduced to the mark, in the current project. Messages reach their listeners on a
// later turn of the event loop, in the order pushed. UI thread only.
class PointMeasureBloc final
    : public StateController<PointMeasureState, PointMeasureEvent, PointMeasureMessage> {
 public:
  explicit PointMeasureBloc(PointMeasureDeps deps);
  // On the run's repositories and configuration.
  PointMeasureBloc();

 protected:
  void onEvent(const PointMeasureEvent& event) override;
  void onClose() override;

 private:
  veyrun::OwnedTask<> initialise();
  void changeAntennaHeight(const QString& text);
  void start();
  void onMeasureError(MeasureError error);
  veyrun::OwnedTask<> storePoint(GpsPoint point);
  void post(PointMeasureMessage message);

  PointMeasureDeps deps;
  DeviceInfoConfig* deviceInfoConfig = nullptr;
  veyrun::Subscription statusSubscription;
  // Set while `pointMeasure` runs, so a synchronous noDevice is seen by `start`.
  bool starting = false;
  bool noDeviceAtStart = false;
};

}  // namespace kavo
