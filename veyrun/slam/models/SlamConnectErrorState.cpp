/*
 * Gives a link state its text. The switch has no default, so compilers can warn about a missing
 * enumerator; a value outside the enum gives a null string.
 */
#include "slam/models/SlamConnectErrorState.h"

namespace veyrun {

QString slamConnectErrorStateText(SlamConnectErrorState state) {
  switch (state) {
    case SlamConnectErrorState::connected:
      return QStringLiteral("SlamConnectErrorState.connected");
    case SlamConnectErrorState::disconnected:
      return QStringLiteral("SlamConnectErrorState.disconnected");
    case SlamConnectErrorState::errorSlamSdk:
      return QStringLiteral("SlamConnectErrorState.errorSlamSdk");
  }
  return {};
}

}  // namespace veyrun
