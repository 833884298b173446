#pragma once

#include <functional>
#include <memory>

#include "ui/slam/waring/listener/Waring.h"

namespace veyrun {

class SlamDevice;

// Each current error text of the current scanner as a critical warning, in the scanner's
// order; an empty report when there is no scanner or no error.
class SlamDeviceWaring final : public Waring {
 public:
  using CurrentDevice = std::function<std::shared_ptr<SlamDevice>()>;

  SlamDeviceWaring(TimerSource& timers, CurrentDevice currentDevice);

 protected:
  void startListen() override;

 private:
  void tick();

  CurrentDevice currentDevice;
};

}  // namespace veyrun
