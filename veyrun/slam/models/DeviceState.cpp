/*
 * Maps each run state to a fixed text.
 */
#include "slam/models/DeviceState.h"

namespace veyrun {

QString deviceStateText(DeviceState state) {
  switch (state) {
    case DeviceState::Initiating:
      return QStringLiteral("DeviceState.Initiating");
    case DeviceState::StandBy:
      return QStringLiteral("DeviceState.StandBy");
    case DeviceState::Working:
      return QStringLiteral("DeviceState.Working");
    case DeviceState::EndWork:
      return QStringLiteral("DeviceState.EndWork");
  }
  // Reached only by a value outside the four enumerators, for instance from a cast integer; the
  // result is a null QString.
  return {};
}

}  // namespace veyrun
