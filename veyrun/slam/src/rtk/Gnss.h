#pragma once

#include <optional>

#include <QString>

#include "kavo/rtk/core/GpsState.h"

namespace veyrun {

// The latest fix a scanner's receiver relayed; every field may be absent, and a record with
// none means that no fix is known.
struct Gnss {
  std::optional<QString> utc;
  std::optional<double> latitude;
  std::optional<double> longitude;
  std::optional<kavo::GpsState> quality;
  std::optional<int> sats;
  std::optional<double> hdop;

  // A sentence leaves out what the receiver does not know yet, so the old value stays; the
  // quality always follows the sentence, so a lost fix shows at once.
  [[nodiscard]] Gnss copyWith(std::optional<double> newHdop, std::optional<double> newLatitude,
                              std::optional<double> newLongitude,
                              std::optional<kavo::GpsState> newQuality, std::optional<int> newSats,
                              std::optional<QString> newUtc) const;
  [[nodiscard]] bool isEmpty() const;
  bool operator==(const Gnss&) const = default;
};

}  // namespace veyrun
