#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "CRavloSearcher.h"
#include "CloudTypes.h"

namespace ravlo {

// The point-cloud manager as the window and the C interface see it: the global and window
// clouds with their locks and dirty flags, the bounding box of the merged points, the two
// resolutions and the searcher. Accumulating and thinning live in the subclass.
// Thread affinity: any thread; each cloud under its own mutex.
class PcManager {
 public:
  explicit PcManager(std::unique_ptr<CRavloSearcher> searcher);
  virtual ~PcManager();
  PcManager(const PcManager&) = delete;
  PcManager& operator=(const PcManager&) = delete;

  // 0 full cloud, 1 partial cloud; resets the clouds and waits for the searcher.
  virtual void SetWorkMode(int mode) = 0;
  // Empties the manager and the searcher; bWait waits for the searcher's work to end.
  virtual void ResetClouds(bool bWait) = 0;

  // One received cloud at full resolution; the manager keeps it in its window.
  virtual void ProcessRecvCloud(CloudPtr) {}
  // The camera every 100 ms: eye, look-at point (x, y, z, 1), vertical field of view in
  // radians and width / height of the window.
  virtual void UpdateCameraFocus(const std::array<float, 3>&, const std::array<float, 4>&, double,
                                 float) {}
  // The view for the file query; false when the manager's view lock is busy.
  [[nodiscard]] virtual bool SetQueryView(bool, const std::array<double, 3>&,
                                          const std::array<double, 16>&) {
    return true;
  }

  [[nodiscard]] CRavloSearcher& searcher() { return *m_pSearcher; }

  CloudPtr m_pGlobalCloud = makeCloud();
  std::atomic<bool> m_bGlobalDirty{false};
  // Guards m_pGlobalCloud, m_ptMin and m_ptMax.
  std::mutex m_mtxGlobal;
  Point m_ptMin{9999.0f, 9999.0f, 9999.0f, 0, 0, 0, 255};
  Point m_ptMax{-9999.0f, -9999.0f, -9999.0f, 0, 0, 0, 255};

  CloudPtr m_pTmpCloud = makeCloud();
  std::atomic<bool> m_bTmpDirty{false};
  std::mutex m_mtxTmp;

  std::atomic<float> m_fGlobalResolution{2.0f};
  std::atomic<float> m_fSearchResolution{0.25f};

  // The last file query: node point file name to its path, under searcher().m_mtxResult;
  // m_bOocResultReady is set when a new one is in.
  std::atomic<bool> m_bOocResultReady{false};
  std::unordered_map<std::string, std::string> m_mapOocFiles;

 private:
  std::unique_ptr<CRavloSearcher> m_pSearcher;
};

}  // namespace ravlo
