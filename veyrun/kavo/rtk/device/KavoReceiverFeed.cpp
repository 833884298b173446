/*
 * Narrows the receiver's status and state streams to two plain signals, a fix quality and a
 * connected flag. Each subscription fetches the streams anew and hands back an empty subscription
 * when there are none.
 */
#include "kavo/rtk/device/KavoReceiverFeed.h"

#include "kavo/rtk/device/KavoRepository.h"

namespace kavo {

KavoReceiverFeed::KavoReceiverFeed(Streams streams) : streams(std::move(streams)) {}

KavoReceiverFeed KavoReceiverFeed::ofInstalledRepository() {
  return KavoReceiverFeed([]() -> ReceiverStreams* { return KavoRepository::installed(); });
}

veyrun::Subscription KavoReceiverFeed::gnssQualities(std::function<void(GpsState)> fn) {
  // An empty function would throw if called, so it counts as having no streams.
  ReceiverStreams* receiver = streams ? streams() : nullptr;
  if (!receiver) return {};
  return receiver->listenRtkStatus([fn = std::move(fn)](const RtkStatus& status) {
    // Satellite, network and error records do not move the fix.
    if (status.lastUpdated() != RtkStatusPart::GnssStatus) return;
    if (const auto quality = status.gnss().quality) fn(*quality);
  });
}

veyrun::Subscription KavoReceiverFeed::connectionStates(std::function<void(bool)> fn) {
  ReceiverStreams* receiver = streams ? streams() : nullptr;
  if (!receiver) return {};
  // Connecting is reported as false, the same as disconnected.
  return receiver->listenState(
      [fn = std::move(fn)](ConnectState state) { fn(state == ConnectState::connected); });
}

}  // namespace kavo
