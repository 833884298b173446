#pragma once

#include "ui/slam/waring/listener/RtkOdometryWaring.h"
#include "ui/slam/waring/listener/SlamDeviceWaring.h"
#include "utils/AppInstance.h"

namespace veyrun {

// The app-wide warning sources. The work screens own them and install them while they live;
// every banner registers with the same two. UI thread only.
class WaringSources {
 public:
  // Keeps the sources installed while it lives; the ones installed before come back after it.
  using Installation = AppInstance<WaringSources>::Scope;

  WaringSources(TimerSource& timers, SlamDeviceWaring::CurrentDevice currentDevice,
                RtkOdometryWaring::PositionRead position, RtkReceiverFeed* receiver);

  [[nodiscard]] SlamDeviceWaring& device() { return deviceWaring; }
  [[nodiscard]] RtkOdometryWaring& odometry() { return odometryWaring; }

  // The installed sources; calling it while none is installed is a programming error and aborts.
  [[nodiscard]] static WaringSources& instance();
  [[nodiscard]] static bool isInstalled();

 private:
  SlamDeviceWaring deviceWaring;
  RtkOdometryWaring odometryWaring;
};

}  // namespace veyrun
