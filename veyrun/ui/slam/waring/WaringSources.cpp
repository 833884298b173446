/*
 * Builds both sources on the same timer source and looks up the installed pair; isInstalled lets a
 * caller ask first, since instance aborts when there is none.
 */
#include "ui/slam/waring/WaringSources.h"

namespace veyrun {

WaringSources::WaringSources(TimerSource& timers, SlamDeviceWaring::CurrentDevice currentDevice,
                             RtkOdometryWaring::PositionRead position, RtkReceiverFeed* receiver)
    : deviceWaring(timers, std::move(currentDevice)),
      odometryWaring(timers, std::move(position), receiver) {}

WaringSources& WaringSources::instance() {
  return AppInstance<WaringSources>::get();
}

bool WaringSources::isInstalled() {
  return AppInstance<WaringSources>::find() != nullptr;
}

}  // namespace veyrun
