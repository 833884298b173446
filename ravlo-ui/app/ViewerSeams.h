#pragma once

#include <functional>
#include <memory>
#include <string>

#include "../cloud/LasSaver.h"
#include "../cloud/PcManager.h"

namespace ravlo {

struct ViewerState;

// The three worker threads of a running window, started after g_bRunning is set and joined
// by cleanup in the order of the three join calls.
class ViewerWorkers {
 public:
  virtual ~ViewerWorkers() = default;
  virtual void startAll() = 0;
  virtual void joinProcessRecvCloudData() = 0;
  virtual void joinCommonDataCheck() = 0;
  virtual void joinOOCSearchResultCheck() = 0;
};

using PcManagerFactory = std::function<std::shared_ptr<PcManager>()>;
using ViewerWorkersFactory =
    std::function<std::unique_ptr<ViewerWorkers>(ViewerState&, std::shared_ptr<PcManager>)>;
// Makes a recorder for the path that already runs.
using LasSaverFactory = std::function<std::shared_ptr<LasSaver>(std::string path)>;

// Where the data path plugs into the window. An empty factory means the part does not exist:
// no manager (every step that needs one is skipped), no workers, no LAS recorder.
struct ViewerSeams {
  PcManagerFactory makeManager;
  ViewerWorkersFactory makeWorkers;
  LasSaverFactory makeLasSaver;
};

// Replace the factories; the next window start (or LAS start) uses them. Any thread.
void setPcManagerFactory(PcManagerFactory factory);
void setViewerWorkersFactory(ViewerWorkersFactory factory);
void setLasSaverFactory(LasSaverFactory factory);
[[nodiscard]] ViewerSeams currentSeams();

}  // namespace ravlo
