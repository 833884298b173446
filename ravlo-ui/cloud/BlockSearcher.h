#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "CRavloSearcher.h"
#include "SearchBlock.h"

namespace ravlo {

// The searcher's in-memory side: the current and next block of cut points at search
// resolution and the view search that fills the display slots around the look-at point.
// The disk side (cache folder, tree builds, file query) is left to the virtual functions at
// the end, which do nothing here. AddCloud from one feeding thread, Search from one search
// thread, ClearAll from any thread.
class BlockSearcher : public CRavloSearcher {
 public:
  static constexpr std::uint32_t defaultBuildThreshold = 2000000;

  BlockSearcher();
  ~BlockSearcher() override;

  void AddCloud(const CloudPtr& cloud);
  // False without doing anything when a search or clear already runs. size is the side of
  // the square to show, in cloud units.
  [[nodiscard]] bool Search(const std::array<float, 4>& center, float size);
  // Empties both blocks and all slots; waits for a running search, query and insertion.
  void ClearAll();

  // Cell centres of a search of the clamped size, nearest the centre first.
  [[nodiscard]] static std::vector<std::array<float, 4>> MakeSearchCells(
      const std::array<float, 4>& center, float size);
  // The thinning radius of a cell for a camera at focalDistance.
  [[nodiscard]] static float cellLeaf(float focalDistance, float searchResolution);

  [[nodiscard]] bool isSearching() const { return m_bSearching; }
  [[nodiscard]] bool isQuerying() const { return m_bQuerying; }
  [[nodiscard]] std::size_t currentBlockSize() const;
  [[nodiscard]] std::size_t nextBlockSize() const;
  // Waits until neither block inserts; for callers that need the inserted state.
  void waitForInsertions() const;

  // Disk side, filled by the out-of-core tree.
  [[nodiscard]] bool SetCachePath(const std::string& root) override;
  [[nodiscard]] virtual bool QueryFiles(const std::array<double, 3>& eye,
                                        const std::array<double, 16>& mvp,
                                        std::unordered_map<std::string, std::string>& outMap);

  std::atomic<std::uint32_t> m_nBuildThreshold{defaultBuildThreshold};
  std::atomic<float> m_fFocalDistance{150.0f};
  std::atomic<float> m_fSearchResolution{0.25f};

 protected:
  // Starts a tree build of the current block; only called with a cache path set.
  virtual void BuildTree() {}
  virtual void DeleteTempFiles() {}
  virtual void ClearTrees() {}
  [[nodiscard]] virtual bool hasCachePath() const { return false; }

  std::atomic<bool> m_bSearching{false};
  std::atomic<bool> m_bQuerying{false};
  std::atomic<bool> m_bBuilding{false};

 private:
  [[nodiscard]] std::shared_ptr<SearchBlock> currentBlock() const;
  [[nodiscard]] std::shared_ptr<SearchBlock> nextBlock() const;
  void SearchCell(SearchBlock& block, std::size_t i, float leaf);
  void acquireBusyMarks();

  // Guards the two block pointers; blocks are shared so a swap never frees one in use.
  mutable std::mutex blocksMutex;
  std::shared_ptr<SearchBlock> m_pCurBlock;
  std::shared_ptr<SearchBlock> m_pNextBlock;
  mutable std::mutex m_mtxNextBlock;
  std::atomic<int> clearsWaiting{0};
};

}  // namespace ravlo
