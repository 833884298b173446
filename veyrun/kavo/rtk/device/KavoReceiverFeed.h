#pragma once

#include <functional>

#include "kavo/rtk/core/RtkReceiverFeed.h"
#include "kavo/rtk/device/ReceiverStreams.h"

namespace kavo {

// The current receiver as the work page's odometry warning hears it: the fix quality of each
// GNSS status (a status without one is not passed on) and whether the receiver is connected.
// The streams are looked up at each subscription, so the feed may be made before the module;
// without them a subscription hears nothing. UI thread only.
class KavoReceiverFeed final : public veyrun::RtkReceiverFeed {
 public:
  using Streams = std::function<ReceiverStreams*()>;

  explicit KavoReceiverFeed(Streams streams);
  // Over the module's installed repository.
  [[nodiscard]] static KavoReceiverFeed ofInstalledRepository();

  [[nodiscard]] veyrun::Subscription gnssQualities(std::function<void(GpsState)> fn) override;
  [[nodiscard]] veyrun::Subscription connectionStates(std::function<void(bool)> fn) override;

 private:
  Streams streams;
};

}  // namespace kavo
