/*
 * Formats a status in one arg() pass, so reported text containing "%2" is not replaced again.
 */
#include "slam/service/DeviceWiFiStatus.h"

namespace veyrun {
namespace {

// An empty but reported text stays empty; only an absent one reads "null".
QString orNull(const std::optional<QString>& text) {
  return text ? *text : QStringLiteral("null");
}

}  // namespace

QString DeviceWiFiStatus::toString() const {
  return QStringLiteral(
             "DeviceWiFiStatus{ssid: %1, bssid: %2, ip: %3, address: %4, mode: %5, "
             "state: %6}")
      .arg(orNull(ssid), orNull(bssid), orNull(ip), orNull(address), wpaModeText(mode),
           wpaStateText(state));
}

}  // namespace veyrun
