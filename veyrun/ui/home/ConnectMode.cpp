/*
 * Maps each connect mode to its fixed switch text; a value outside the enum gives a null string.
 */
#include "ui/home/ConnectMode.h"

namespace veyrun {

QString connectModeLabel(ConnectMode mode) {
  switch (mode) {
    case ConnectMode::internet:
      return QStringLiteral("Internet");
    case ConnectMode::link:
      return QStringLiteral("Link");
    case ConnectMode::local:
      return QStringLiteral("LAN");
  }
  return {};
}

}  // namespace veyrun
