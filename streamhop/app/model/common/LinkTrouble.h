#pragma once

#include <QString>

namespace streamhop {

// What keeps the scanner link from coming up just now. The relay tells it on its output, one
// line per change of step, so that the program that started it can show it while the relay
// keeps trying.
enum class LinkTrouble {
  none,               // the step went through; the link is being made
  brokerUnreachable,  // the MQTT broker cannot be reached
  brokerRefused,      // the broker answered and refused the connection
  scannerSilent,      // the scanner did not answer the offer, or its link did not come up
  localPortBusy,      // a local side of the relay cannot take its port
};

inline constexpr auto troubleLinePrefix = "link_trouble=";

// "link_trouble=" followed by the trouble's word (none, broker_unreachable, broker_refused,
// scanner_silent, local_port_busy). It holds no secret.
[[nodiscard]] QString troubleLine(LinkTrouble trouble);

}  // namespace streamhop
