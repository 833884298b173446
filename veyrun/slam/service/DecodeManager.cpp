/*
 * Keeps the shared list in a function-local static, so it is ready whenever first asked for.
 */
#include "slam/service/DecodeManager.h"

namespace veyrun {

DecodeManager& DecodeManager::instance() {
  static DecodeManager manager;
  return manager;
}

}  // namespace veyrun
