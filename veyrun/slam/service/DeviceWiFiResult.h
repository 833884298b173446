#pragma once

#include <QHashFunctions>
#include <QString>

namespace veyrun {

// One network of a scanner's Wi-Fi scan. Two results are the same network when their SSIDs
// are equal, whatever their other fields.
struct DeviceWiFiResult {
  QString bssid;
  QString ssid;
  int frequency = 0;  // MHz
  int level = 0;      // signal level, higher is stronger
  QString flags;

  bool operator==(const DeviceWiFiResult& other) const { return ssid == other.ssid; }
  // "DeviceWiFiResult{bssid: ..., ssid: ..., frequency: ..., level: ..., flags: ...}".
  [[nodiscard]] QString toString() const;
};

inline size_t qHash(const DeviceWiFiResult& result, size_t seed = 0) {
  return qHash(result.ssid, seed);
}

}  // namespace veyrun
