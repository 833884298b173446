#pragma once

#include "route/Navigator.h"

namespace veyrun {

// Writes one app-log line per named page that is opened.
class RouteGuard final : public NavigatorObserver {
 public:
  void didPush(const Route& route, const Route* previous) override;
  void didPop(const Route& route, const Route* previous) override;
};

}  // namespace veyrun
