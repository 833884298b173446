/*
 * Maps each adapter state to a fixed text that the pages compare, so editing a literal here also
 * changes what those comparisons match.
 */
#include "utils/BluetoothAdapterSource.h"

namespace veyrun {

QString bluetoothAdapterStateName(BluetoothAdapterState state) {
  switch (state) {
    case BluetoothAdapterState::Unknown:
      return QStringLiteral("unknown");
    case BluetoothAdapterState::Unavailable:
      return QStringLiteral("unavailable");
    case BluetoothAdapterState::Unauthorized:
      return QStringLiteral("unauthorized");
    case BluetoothAdapterState::TurningOn:
      return QStringLiteral("turningOn");
    case BluetoothAdapterState::On:
      return QStringLiteral("on");
    case BluetoothAdapterState::TurningOff:
      return QStringLiteral("turningOff");
    case BluetoothAdapterState::Off:
      return QStringLiteral("off");
  }
  // Reached by a value that is no enumerator, such as a cast integer. The switch has no default,
  // so a compiler can warn when a new state lacks its case.
  return QStringLiteral("unknown");
}

}  // namespace veyrun
