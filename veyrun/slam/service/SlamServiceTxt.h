#pragma once

#include <QList>
#include <QStringList>

#include "slam/service/DiscoveredService.h"

namespace veyrun {

// Reads what a scanner's DNS-SD announcement says about where it answers.
class SlamServiceTxt {
 public:
  // The usable addresses of the TXT entry "ips" (candidates separated by ","),
  // bare and without repeats, in announced order. Candidates with bytes outside
  // ASCII or that are no IP address (host names included) are skipped, so an
  // announcement can never make the app look a name up.
  [[nodiscard]] static QStringList candidateAddresses(const QList<QByteArray>& txt);
};

}  // namespace veyrun
