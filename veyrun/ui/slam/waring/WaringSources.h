#pragma once

#include <memory>

#include "ui/slam/waring/listener/RtkOdometryWaring.h"
#include "ui/slam/waring/listener/SlamDeviceWaring.h"

namespace veyrun {

// The app-wide warning sources. The shell installs them once; every banner registers with
// the same two. UI thread only.
class WaringSources {
 public:
  WaringSources(TimerSource& timers, SlamDeviceWaring::CurrentDevice currentDevice,
                RtkOdometryWaring::PositionRead position, RtkReceiverFeed* receiver);

  [[nodiscard]] SlamDeviceWaring& device() { return deviceWaring; }
  [[nodiscard]] RtkOdometryWaring& odometry() { return odometryWaring; }

  // The installed sources; calling it before install is a programming error and aborts.
  [[nodiscard]] static WaringSources& instance();
  [[nodiscard]] static bool isInstalled();
  static void install(std::unique_ptr<WaringSources> sources);
  // Drops the installed sources, so that each test starts from fresh ones.
  static void resetForTests();

 private:
  SlamDeviceWaring deviceWaring;
  RtkOdometryWaring odometryWaring;
};

}  // namespace veyrun
