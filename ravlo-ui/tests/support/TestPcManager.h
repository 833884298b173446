#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "cloud/PcManager.h"

namespace ravlo::testing {

// A searcher that accepts every cache root and remembers them.
class RecordingSearcher : public CRavloSearcher {
 public:
  bool SetCachePath(const std::string& root) override {
    const std::lock_guard lock(mutex);
    roots.push_back(root);
    return true;
  }
  std::vector<std::string> cacheRoots() {
    const std::lock_guard lock(mutex);
    return roots;
  }

 private:
  std::mutex mutex;
  std::vector<std::string> roots;
};

// A manager whose clouds the test fills itself; it records the calls the window makes.
class TestPcManager : public PcManager {
 public:
  TestPcManager() : PcManager(std::make_unique<RecordingSearcher>()) {}
  void SetWorkMode(int mode) override {
    workModes.push_back(mode);
    ResetClouds(true);
  }
  void ResetClouds(bool) override { ++resets; }

  RecordingSearcher& recordingSearcher() { return static_cast<RecordingSearcher&>(searcher()); }

  // Sets the global cloud and its box as a merge would.
  void setGlobalCloud(CloudPtr cloud) {
    const std::lock_guard lock(m_mtxGlobal);
    m_pGlobalCloud = std::move(cloud);
    for (const Point& p : m_pGlobalCloud->points) {
      m_ptMin.x = std::min(m_ptMin.x, p.x);
      m_ptMin.y = std::min(m_ptMin.y, p.y);
      m_ptMin.z = std::min(m_ptMin.z, p.z);
      m_ptMax.x = std::max(m_ptMax.x, p.x);
      m_ptMax.y = std::max(m_ptMax.y, p.y);
      m_ptMax.z = std::max(m_ptMax.z, p.z);
    }
    m_bGlobalDirty = true;
  }

  std::vector<int> workModes;
  std::atomic<int> resets{0};
};

}  // namespace ravlo::testing
