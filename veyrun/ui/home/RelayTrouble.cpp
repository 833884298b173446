/*
 * Translates in two steps: a line the relay printed becomes a RelayTrouble, and a RelayTrouble
 * becomes the text shown to the user. Both are plain functions without state.
 */
#include "ui/home/RelayTrouble.h"

#include <array>
#include <utility>

#include "app/Messages.h"

namespace veyrun {

// "link_trouble=scanner_silent" leaves the word "scanner_silent" and gives scannerSilent.
// "link_trouble=none" gives RelayTrouble::none, which is an answer and differs from nullopt.
std::optional<RelayTrouble> relayTroubleOf(const QString& line) {
  if (!line.startsWith(QLatin1String(troubleLinePrefix))) return std::nullopt;
  static constexpr std::array<std::pair<const char*, RelayTrouble>, 5> words{{
      {"none", RelayTrouble::none},
      {"broker_unreachable", RelayTrouble::brokerUnreachable},
      {"broker_refused", RelayTrouble::brokerRefused},
      {"scanner_silent", RelayTrouble::scannerSilent},
      {"local_port_busy", RelayTrouble::localPortBusy},
  }};
  const QStringView word = QStringView(line).mid(qstrlen(troubleLinePrefix));
  for (const auto& [name, trouble] : words) {
    // The whole rest of the line must match, case included, so the caller has to trim the line end
    // first, as RelayProcess::readOutput does.
    if (word == QLatin1String(name)) return trouble;
  }
  return std::nullopt;
}

QString relayTroubleText(RelayTrouble trouble) {
  // Without a default label the compiler can warn when a new trouble has no text here.
  switch (trouble) {
    case RelayTrouble::none:
      break;
    case RelayTrouble::brokerUnreachable:
      return Messages::text(QStringLiteral("linkTroubleBrokerUnreachable"),
                            QStringLiteral("The relay cannot reach the link server. Retrying…"));
    case RelayTrouble::brokerRefused:
      return Messages::text(QStringLiteral("linkTroubleBrokerRefused"),
                            QStringLiteral("The link server refused the relay. Retrying…"));
    case RelayTrouble::scannerSilent:
      return Messages::text(
          QStringLiteral("linkTroubleScannerSilent"),
          QStringLiteral("No answer from the scanner. Check its serial number and link code. "
                         "Retrying…"));
    case RelayTrouble::localPortBusy:
      return Messages::text(
          QStringLiteral("linkTroubleLocalPortBusy"),
          QStringLiteral("A local port the relay needs is taken by another program. Retrying…"));
  }
  return {};
}

}  // namespace veyrun
