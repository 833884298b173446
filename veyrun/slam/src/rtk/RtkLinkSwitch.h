#pragma once

#include "slam/controllers/RtkDeviceSwitch.h"

namespace veyrun {

class RtkManager;

// The connect checks' hand-over of each newly current scanner to the datagram link.
class RtkLinkSwitch final : public RtkDeviceSwitch {
 public:
  explicit RtkLinkSwitch(RtkManager& link) : link(link) {}
  void switchDevice(const SlamDevicePtr& device) override;

 private:
  RtkManager& link;
};

}  // namespace veyrun
