/*
 * Builds the output line for a trouble, so brokerRefused gives "link_trouble=broker_refused".
 */
#include "app/model/common/LinkTrouble.h"

namespace streamhop {

QString troubleLine(LinkTrouble trouble) {
  const char* word = "none";
  // Without a default branch, compilers can warn when a new enumerator has no word here.
  switch (trouble) {
    case LinkTrouble::none:
      break;
    case LinkTrouble::brokerUnreachable:
      word = "broker_unreachable";
      break;
    case LinkTrouble::brokerRefused:
      word = "broker_refused";
      break;
    case LinkTrouble::scannerSilent:
      word = "scanner_silent";
      break;
    case LinkTrouble::localPortBusy:
      word = "local_port_busy";
      break;
  }
  return QLatin1String(troubleLinePrefix) + QLatin1String(word);
}

}  // namespace streamhop
