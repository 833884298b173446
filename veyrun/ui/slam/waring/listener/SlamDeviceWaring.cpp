/*
 * Asks for the current device anew on each tick and turns its error texts into critical warnings.
 * The list is reported even when empty, so that errors which are gone also disappear from the
 * listeners.
 */
#include "ui/slam/waring/listener/SlamDeviceWaring.h"

#include "slam/controllers/SlamDevice.h"

namespace veyrun {

SlamDeviceWaring::SlamDeviceWaring(TimerSource& timers, CurrentDevice currentDevice)
    : Waring(WaringGroup::slamDevice, timers), currentDevice(std::move(currentDevice)) {}

void SlamDeviceWaring::startListen() {
  startTimer([this] { tick(); });
}

void SlamDeviceWaring::tick() {
  WaringList warings;
  if (const auto device = currentDevice()) {
    for (const QString& error : device->errors()) {
      // The callback captures its own copy of the text, because the warning outlives the loop's
      // reference. It is set as a plain title, so it is not read as markup.
      warings.push_back(
          WaringInfo::newWaring(WaringLevel::critical, {.title = [error] { return error; },
                                                        .titleRich = {},
                                                        .content = [] { return QString(); },
                                                        .contentRich = {}}));
    }
  }
  notifyListeners(warings);
}

}  // namespace veyrun
