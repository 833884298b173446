#pragma once

#include "slam/controllers/SlamRepositoryClock.h"

namespace veyrun {

// The steady clock and the event loop's timers.
class SystemRepositoryClock final : public SlamRepositoryClock {
 public:
  [[nodiscard]] std::chrono::microseconds now() const override;
  [[nodiscard]] QCoro::Task<> sleep(std::chrono::milliseconds duration) override;
};

}  // namespace veyrun
