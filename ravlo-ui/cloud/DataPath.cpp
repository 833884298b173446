/*
 * Registers the factories that supply the manager, the workers and the LAS saver. Each call makes
 * a new object, and the workers are handed the manager pointer.
 */
#include "DataPath.h"

#include "../app/ViewerSeams.h"
#include "../las/LasRecorder.h"
#include "LivePcManager.h"
#include "WorkerThreads.h"

namespace ravlo {

void installDataPath() {
  setPcManagerFactory([] { return std::make_shared<LivePcManager>(); });
  setViewerWorkersFactory([](ViewerState& state, std::shared_ptr<PcManager> manager) {
    return std::make_unique<WorkerThreads>(state, std::move(manager));
  });
  setLasSaverFactory(
      [](std::string path) { return std::make_shared<LasRecorder>(std::move(path)); });
}

}  // namespace ravlo
