/*
 * Formats a scan result; the numbers become strings first so that one arg() call fills all places
 * and a "%3" in an SSID stays literal.
 */
#include "slam/service/DeviceWiFiResult.h"

namespace veyrun {

QString DeviceWiFiResult::toString() const {
  return QStringLiteral(
             "DeviceWiFiResult{bssid: %1, ssid: %2, frequency: %3, level: %4, flags: %5}")
      .arg(bssid, ssid, QString::number(frequency), QString::number(level), flags);
}

}  // namespace veyrun
