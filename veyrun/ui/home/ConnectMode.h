#pragma once

#include <QString>

namespace veyrun {

// Where the desktop preview takes its live data from, in the order of the page's switch.
enum class ConnectMode {
  internet,  // the scanner's MQTT preview topics
  link,      // the relay program over a local TCP connection
  local,     // the scanner's own TCP data ports on the local network
};

// The switch label of a mode: "Internet", "Link", "LAN".
[[nodiscard]] QString connectModeLabel(ConnectMode mode);

}  // namespace veyrun
