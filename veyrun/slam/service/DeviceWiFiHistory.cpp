/*
 * Formats a saved network; both places are filled in one pass, so a "%1" inside the SSID stays
 * literal.
 */
#include "slam/service/DeviceWiFiHistory.h"

namespace veyrun {

QString DeviceWiFiHistory::toString() const {
  return QStringLiteral("DeviceWiFiHistory{index: %1, ssid: %2}").arg(QString::number(index), ssid);
}

}  // namespace veyrun
