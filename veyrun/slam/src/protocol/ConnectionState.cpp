/*
 * Maps a link state to a fixed text; the switch has no default, and a value outside the three
 * enumerators gives a null string.
 */
#include "slam/src/protocol/ConnectionState.h"

namespace veyrun {

QString connectionStateText(ConnectionState state) {
  switch (state) {
    case ConnectionState::connecting:
      return QStringLiteral("ConnectionState.connecting");
    case ConnectionState::connected:
      return QStringLiteral("ConnectionState.connected");
    case ConnectionState::disconnected:
      return QStringLiteral("ConnectionState.disconnected");
  }
  return {};
}

}  // namespace veyrun
