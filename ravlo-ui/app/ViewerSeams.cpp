/*
 * Keeps the process-wide factories for the manager, workers and LAS recorder behind one mutex.
 * Setters replace one factory each; currentSeams returns a copy of all three, so callers run the
 * factories without holding the lock and later replacements do not affect them.
 */
#include "ViewerSeams.h"

#include <mutex>

namespace ravlo {

namespace {

struct SeamRegistry {
  std::mutex mutex;
  ViewerSeams seams;
};

SeamRegistry& registry() {
  static SeamRegistry instance;
  return instance;
}

}  // namespace

void setPcManagerFactory(PcManagerFactory factory) {
  const std::lock_guard lock(registry().mutex);
  registry().seams.makeManager = std::move(factory);
}

void setViewerWorkersFactory(ViewerWorkersFactory factory) {
  const std::lock_guard lock(registry().mutex);
  registry().seams.makeWorkers = std::move(factory);
}

void setLasSaverFactory(LasSaverFactory factory) {
  const std::lock_guard lock(registry().mutex);
  registry().seams.makeLasSaver = std::move(factory);
}

ViewerSeams currentSeams() {
  const std::lock_guard lock(registry().mutex);
  return registry().seams;
}

}  // namespace ravlo
