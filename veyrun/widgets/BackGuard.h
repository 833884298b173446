#pragma once

#include <functional>
#include <optional>

#include <QString>

#include <qcoro/qcorotask.h>
#include <tl/expected.hpp>

#include "utils/OwnedTask.h"
#include "widgets/dialog/TimerSource.h"

namespace veyrun {

// The busy guard of page-header back buttons: while set, further back taps on
// any header sharing it are ignored; it clears one second after the back action.
// The app owns one for all page headers and one for all work-page headers.
class BackGuard : public TaskOwner {
 public:
  // Answers whether the page may close; an error text when it failed.
  using BackPress = std::function<QCoro::Task<tl::expected<bool, QString>>()>;

  explicit BackGuard(TimerSource& timers);
  ~BackGuard();
  BackGuard(const BackGuard&) = delete;
  BackGuard& operator=(const BackGuard&) = delete;

  [[nodiscard]] bool isBusy() const { return busy; }
  // A back tap: closes the route unless the guard is set or `onBackPress` says no.
  // A failing `onBackPress`, one that throws included, is logged and the route
  // still closes. However the tap ends, the guard clears one second later.
  OwnedTask<> press(BackPress onBackPress, std::function<void()> closeRoute);

 private:
  [[nodiscard]] static QCoro::Task<tl::expected<bool, QString>> ask(BackPress onBackPress);
  void clearLater();

  TimerSource& timers;
  std::optional<TimerSource::Handle> clearTimer;
  bool busy = false;
};

}  // namespace veyrun
