/*
 * Guards the settings with a mutex and returns copies, so readers keep a consistent set.
 */
#include "app/global/GlobalContext.h"

namespace streamhop {

Config GlobalContext::config() const {
  std::lock_guard lock(configMutex);
  return current;
}

void GlobalContext::setConfig(Config next) {
  std::lock_guard lock(configMutex);
  current = std::move(next);
}

}  // namespace streamhop
