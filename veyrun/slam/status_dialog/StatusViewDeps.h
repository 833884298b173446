#pragma once

#include <functional>

#include "app/GlobalConfig.h"

namespace veyrun {
class ChannelRegistry;
class SlamCalibTool;
class TimerSource;
class ToastService;
}  // namespace veyrun

namespace veyrun::work {

// What the status views work with; each must outlive the views. `env` and `isZh` are read at
// each build, so a language change shows at the next refresh.
struct StatusViewDeps {
  TimerSource& timers;
  ToastService& toasts;
  const ChannelRegistry& channels;
  SlamCalibTool& calib;
  std::function<Env()> env;
  std::function<bool()> isZh;
};

}  // namespace veyrun::work
