#pragma once

#include <QString>

#include "kavo/Kavo.h"
#include "kavo/rtk/RtkHelper.h"
#include "kavo/rtk/device/KavoRepository.h"
#include "kavo/ui/status/StatusFloatingWindow.h"
#include "utils/AppInstance.h"

namespace veyrun {
class TimerSource;
}  // namespace veyrun

namespace kavo {

// The module's process-wide objects for one run, each owned here once and reachable through
// its instance() while this lives. They go in a fixed order: the module start and the app's
// handle first, then the repository with its receiver; the run's timers outlive them all, so no
// timer or stream outlives what it calls. UI thread only.
class KavoModule {
 public:
  struct Settings {
    KavoSeams seams{};
    // The operators' APN database; none answers every question with an error.
    ApnDatabase* apnDatabase = nullptr;
    // The host of the first caster preset, read at each source-table fetch.
    std::function<QString()> casterHost;
  };

  // `timers` outlive the module.
  KavoModule(veyrun::TimerSource& timers, Settings settings);
  ~KavoModule();
  KavoModule(const KavoModule&) = delete;
  KavoModule& operator=(const KavoModule&) = delete;

  [[nodiscard]] Kavo& kavo() { return module; }
  [[nodiscard]] KavoRepository& repository() { return receivers; }
  [[nodiscard]] RtkHelper& rtkHelper() { return helper; }
  // The floating status window the module start shows, unless the seams bring their own.
  [[nodiscard]] StatusFloatingWindow& statusWindow() { return floatingWindow; }

 private:
  veyrun::TimerSource& timers;
  KavoRepository receivers;
  veyrun::AppInstance<KavoRepository>::Scope repositoryInstalled{receivers};
  StatusFloatingWindow floatingWindow{timers, receivers};
  RtkHelper helper;
  veyrun::AppInstance<RtkHelper>::Scope helperInstalled{helper};
  Kavo module;
  veyrun::AppInstance<Kavo>::Scope moduleInstalled{module};
};

}  // namespace kavo
