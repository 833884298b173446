#include "kavo/KavoModule.h"

#include "kavo/rtk/PointMeasureHelper.h"

namespace kavo {

KavoModule::KavoModule(Settings settings)
    : receivers(KavoRepositoryDeps{.timers = timers,
                                   .apnDatabase = settings.apnDatabase,
                                   .measurers = PointMeasureHelper::factory(),
                                   .ntrip = {}}),
      helper(RtkHelperDeps{.repository = receivers, .casterHost = std::move(settings.casterHost)}),
      module(receivers, settings.seams) {}

KavoModule::~KavoModule() = default;

}  // namespace kavo
