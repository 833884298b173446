#pragma once

#include <memory>
#include <thread>

#include "../app/ViewerSeams.h"
#include "PcManager.h"

namespace ravlo {

// The three worker threads of a running window: the received clouds into the newest cloud
// and the manager, the camera into the manager, and the manager's file results into the
// display set. Each leaves within one pass after g_bRunning is cleared.
class WorkerThreads final : public ViewerWorkers {
 public:
  WorkerThreads(ViewerState& state, std::shared_ptr<PcManager> manager);
  ~WorkerThreads() override;

  void startAll() override;
  void joinProcessRecvCloudData() override;
  void joinCommonDataCheck() override;
  void joinOOCSearchResultCheck() override;

  // One pass of each loop without its sleep; false when there was nothing to do.
  static bool processOneCloud(ViewerState& state, PcManager* manager);
  static void passCamera(ViewerState& state, PcManager& manager);

 private:
  void ThreadProcessRecvCloudData();
  void ThreadCommonDataCheck();
  void ThreadOOCSearchResultCheck();

  ViewerState& state;
  std::shared_ptr<PcManager> manager;
  std::thread recvThread;
  std::thread commonThread;
  std::thread oocThread;
};

}  // namespace ravlo
