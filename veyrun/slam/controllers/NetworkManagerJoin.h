#pragma once

#include <optional>

#include <QDBusConnection>
#include <QString>

#include <qcoro/qcorotask.h>

#include "slam/controllers/WifiControl.h"

namespace veyrun {

// One WPA join through NetworkManager: the access point of the SSID on the Wi-Fi device (after
// a scan when it is not listed), a profile kept in the daemon's memory only, its activation on
// that device and access point, all within the request's time-out. A join that fails leaves no
// profile of its own behind. The password goes to the daemon as a D-Bus value and nowhere else.
// UI thread only.
class NetworkManagerJoin {
 public:
  // WPA passphrases are 8 to 63 characters.
  static constexpr qsizetype shortestPassword = 8;
  static constexpr qsizetype longestPassword = 63;

  struct Outcome {
    bool joined = false;
    // The profile of a join that succeeded.
    std::optional<QString> profile;
  };

  // Takes everything by value: the join may outlive its caller.
  [[nodiscard]] static QCoro::Task<Outcome> run(QDBusConnection bus, WifiJoinRequest request);
};

}  // namespace veyrun
