#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "generated/ravlo/ViewModes.h"
#include "kavo/rtk/core/GpsState.h"
#include "kavo/rtk/core/RtkReceiverFeed.h"
#include "ui/slam/waring/listener/Waring.h"
#include "utils/Observable.h"

namespace veyrun {

// Adds up the horizontal distance the live trajectory covers between two RTK-fixed statuses
// and warns above 8 m while the receiver is connected and not in fixed-position mode.
class RtkOdometryWaring final : public Waring {
 public:
  // The viewer's live position; none when it cannot be read.
  using PositionRead = std::function<std::optional<Point3D>()>;

  static constexpr double warnAbove = 8.0;
  static constexpr double moderateFrom = 28.0;
  static constexpr double severeFrom = 56.0;
  static constexpr double criticalFrom = 80.0;

  // `receiver` may be null: no receiver, so no status and no warning.
  RtkOdometryWaring(TimerSource& timers, PositionRead position, RtkReceiverFeed* receiver);

  [[nodiscard]] double odometry() const { return *distance; }
  [[nodiscard]] WaringLevel level() const { return currentLevel; }
  [[nodiscard]] const Point3D& lastPosition() const { return last; }
  void resetOdometry() { *distance = 0.0; }
  void setOdometry(double metres);
  [[nodiscard]] WaringPtr rtkOdometryWaringInfo() const;

  [[nodiscard]] static WaringLevel levelFor(double metres);
  // The live distance as the banner writes it.
  [[nodiscard]] static QString distanceText(double metres);

 protected:
  void startListen() override;
  void stopListen() override;

 private:
  void tick();
  void onGnssQuality(kavo::GpsState quality);

  PositionRead position;
  RtkReceiverFeed* receiver;
  // Shared with the warnings it made: they read the live distance whenever they are drawn.
  std::shared_ptr<double> distance = std::make_shared<double>(0.0);
  WaringLevel currentLevel = WaringLevel::minor;
  bool connected = false;
  std::optional<kavo::GpsState> gpsState;
  Point3D last;
  Subscription rtkStatusSubscription;
  Subscription stateSubscription;
};

}  // namespace veyrun
