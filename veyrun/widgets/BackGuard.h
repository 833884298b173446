#pragma once

#include <functional>

#include <QString>

#include <qcoro/qcorotask.h>
#include <tl/expected.hpp>

#include "widgets/dialog/TimerSource.h"

namespace veyrun {

// The busy guard of page-header back buttons: while set, further back taps on
// any header sharing it are ignored; it clears one second after the back action.
class BackGuard {
 public:
  // Answers whether the page may close; an error text when it failed.
  using BackPress = std::function<QCoro::Task<tl::expected<bool, QString>>()>;

  explicit BackGuard(TimerSource& timers);

  // The guards shared by all page headers and by all work-page headers.
  [[nodiscard]] static BackGuard& pageHeader();
  [[nodiscard]] static BackGuard& slamSettingHeader();

  [[nodiscard]] bool isBusy() const { return busy; }
  // A back tap: closes the route unless the guard is set or `onBackPress` says no.
  // A failing `onBackPress` is logged and the route still closes.
  QCoro::Task<> press(BackPress onBackPress, std::function<void()> closeRoute);

 private:
  TimerSource& timers;
  bool busy = false;
};

}  // namespace veyrun
