/*
 * Remembers the last value given to each check, with an empty outer optional meaning "never
 * asked".
 */
#include "kavo/rtk/core/status/RtkStatusHelper.h"

namespace kavo {
namespace {
template <class T>
bool remember(std::optional<T>& last, T value) {
  const bool changed = !last || *last != value;
  last = std::move(value);
  return changed;
}
}  // namespace

bool RtkStatusHelper::connectStateChanged(ConnectState state) {
  return remember(lastConnectState, state);
}

bool RtkStatusHelper::gpsStateChanged(std::optional<GpsState> quality) {
  // The nested optional tells "never asked" from "no quality": a first none counts as a change, a
  // second does not.
  return remember(lastQuality, quality);
}

bool RtkStatusHelper::isStaticBaseChanged(const ErrorInfo& info) {
  // A missing mode counts as not static, and going from 0 to 1 is no change.
  return remember(lastStaticBase, info.mode == 2);
}

}  // namespace kavo
