/*
 * Builds updated copies in which an empty change means "keep", so copyWith cannot clear a value.
 */
#include "kavo/rtk/core/status/NetworkState.h"

namespace kavo {

NetworkState NetworkState::copyWith(const Changes& changes) const {
  NetworkState next = *this;
  if (changes.quality) next.quality = changes.quality;
  if (changes.apn) next.apn = changes.apn;
  if (changes.mccMnc) next.mccMnc = changes.mccMnc;
  return next;
}

}  // namespace kavo
