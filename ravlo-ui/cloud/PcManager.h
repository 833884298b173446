#pragma once

#include <atomic>
#include <memory>
#include <mutex>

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

 private:
  std::unique_ptr<CRavloSearcher> m_pSearcher;
};

}  // namespace ravlo
