/*
 * Builds the module's objects for one run around a single repository, which the helper and the
 * module start share. A status window given in the seams takes precedence over the module's own.
 */
#include "kavo/KavoModule.h"

#include "kavo/rtk/PointMeasureHelper.h"

namespace kavo {
namespace {

KavoSeams withStatusWindow(KavoSeams seams, StatusWindow& window) {
  if (!seams.statusWindow) seams.statusWindow = &window;
  return seams;
}

}  // namespace

// Members are built in declaration order, so floatingWindow, set up by its initializer in the
// class, already exists when its address enters the seams.
KavoModule::KavoModule(veyrun::TimerSource& timers, Settings settings)
    : timers(timers),
      receivers(KavoRepositoryDeps{.timers = timers,
                                   .apnDatabase = settings.apnDatabase,
                                   .measurers = PointMeasureHelper::factory(),
                                   .ntrip = {}}),
      helper(RtkHelperDeps{.repository = receivers, .casterHost = std::move(settings.casterHost)}),
      module(receivers, withStatusWindow(settings.seams, floatingWindow)) {}

KavoModule::~KavoModule() = default;

}  // namespace kavo
