#pragma once

#include <memory>

#include "slam/controllers/SlamDevice.h"
#include "slam/models/BaseSlamDevice.h"

namespace veyrun {

// Turns a stored device record into the controller of the scanner's model.
class SlamControllerFactory {
 public:
  // A new controller per call, already watching its connection state: its `onDisconnected`
  // has run (clearing caches and saving its device-info entry) when this returns.
  [[nodiscard]] static std::unique_ptr<SlamDevice> createController(const BaseSlamDevice& record,
                                                                    SlamControlContext& context);
};

}  // namespace veyrun
