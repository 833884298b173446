/*
 * Gives the words for a device's run state, looked up through Messages.
 */
#include "ui/slam/SlamWorkStatusExt.h"

#include "app/Messages.h"

namespace veyrun {

QString SlamWorkStatusExt::text(std::optional<DeviceState> state) {
  // No state is treated as Initiating, and that case leaves the switch for the last return, so
  // both read "Disconnected".
  switch (state.value_or(DeviceState::Initiating)) {
    case DeviceState::Working:
      return Messages::text(QStringLiteral("slamWorkPageStatusWorking"), QStringLiteral("Working"));
    case DeviceState::StandBy:
    case DeviceState::EndWork:
      return Messages::text(QStringLiteral("deviceModelStateStandBy"), QStringLiteral("Standby"));
    case DeviceState::Initiating:
      break;
  }
  return Messages::text(QStringLiteral("slamWorkPageStatusDisconnect"),
                        QStringLiteral("Disconnected"));
}

}  // namespace veyrun
