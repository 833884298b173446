#pragma once

#include <optional>

#include <QString>

namespace veyrun {

// What keeps the relay's scanner link from coming up just now, as the relay prints it on
// its output ("link_trouble=" and a word) while it keeps trying.
enum class RelayTrouble {
  none,
  brokerUnreachable,
  brokerRefused,
  scannerSilent,
  localPortBusy,
};

inline constexpr auto troubleLinePrefix = "link_trouble=";

// The trouble of one output line; none when the line is no trouble line or names an unknown
// trouble.
[[nodiscard]] std::optional<RelayTrouble> relayTroubleOf(const QString& line);

// The Link status line for a trouble, in the current language; empty for none.
[[nodiscard]] QString relayTroubleText(RelayTrouble trouble);

}  // namespace veyrun
