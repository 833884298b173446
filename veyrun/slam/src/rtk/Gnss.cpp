/*
 * Merges a newly decoded sentence into the previous fix without changing the original.
 */
#include "slam/src/rtk/Gnss.h"

namespace veyrun {

Gnss Gnss::copyWith(std::optional<double> newHdop, std::optional<double> newLatitude,
                    std::optional<double> newLongitude, std::optional<kavo::GpsState> newQuality,
                    std::optional<int> newSats, std::optional<QString> newUtc) const {
  Gnss next;
  next.utc = newUtc ? std::move(newUtc) : utc;
  next.latitude = newLatitude ? newLatitude : latitude;
  next.longitude = newLongitude ? newLongitude : longitude;
  // Has no fallback, unlike the other fields: a sentence without a quality clears the stored one
  // while an old latitude stays.
  next.quality = newQuality;
  next.sats = newSats ? newSats : sats;
  next.hdop = newHdop ? newHdop : hdop;
  return next;
}

bool Gnss::isEmpty() const {
  return *this == Gnss{};
}

}  // namespace veyrun
