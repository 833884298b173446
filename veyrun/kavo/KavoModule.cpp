#include "kavo/KavoModule.h"

namespace kavo {

KavoModule::KavoModule(Settings settings)
    : receivers(KavoRepositoryDeps{
          .timers = timers, .apnDatabase = settings.apnDatabase, .measurers = {}, .ntrip = {}}),
      helper(RtkHelperDeps{.repository = receivers, .casterHost = std::move(settings.casterHost)}),
      module(receivers, settings.seams) {}

KavoModule::~KavoModule() = default;

}  // namespace kavo
