#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "CRavloSearcher.h"
#include "OocTreeRecord.h"
#include "SearchBlock.h"

namespace ravlo {

// The searcher's in-memory side: the current and next block of cut points at search
// resolution and the view search that fills the display slots around the look-at point.
// Its disk side: the cache folder "oocCache", one out-of-core tree built from every full block
// and the file query over those trees. Builds run on a thread the searcher owns, which
// destruction waits for; the folder emptying runs on the cache folder's removal thread, which
// outlives the searcher, so a close never waits for the disk. AddCloud from one feeding thread,
// Search from one search thread, QueryFiles from one query thread, ClearAll from any thread.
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

  // Uses root + "/oocCache" (made when missing) and empties it; drops the trees whose files
  // that removes. False with the folder unset when root is missing or the folder is unsafe.
  [[nodiscard]] bool SetCachePath(const std::string& root) override;
  // Replaces outMap (under m_mtxResult) with the node files of all trees to draw for the
  // camera: point file name to full path. False when a query runs or there is no tree.
  [[nodiscard]] virtual bool QueryFiles(const std::array<double, 3>& eye,
                                        const std::array<double, 16>& mvp,
                                        std::unordered_map<std::string, std::string>& outMap);
  // The six frustum planes of a column-major matrix, in the order the tree query expects.
  [[nodiscard]] static std::array<double, 24> FrustumPlanes(const std::array<double, 16>& mvp);

  [[nodiscard]] std::string cachePath() const;
  [[nodiscard]] std::size_t treeCount() const;
  [[nodiscard]] bool isBuilding() const { return m_bBuilding; }
  [[nodiscard]] bool isDeletingTemp() const { return *m_bDeletingTemp > 0; }
  // Waits until no build and no folder emptying runs; for callers that need the files settled.
  void waitForDiskWork();

  std::atomic<std::uint32_t> m_nBuildThreshold{defaultBuildThreshold};
  std::atomic<float> m_fFocalDistance{150.0f};
  std::atomic<float> m_fSearchResolution{0.25f};

 protected:
  // What a build works with, taken once when the block passes its threshold: the cache
  // folder (never empty) and the clear generation it belongs to.
  struct BuildStart {
    std::string folder;
    std::uint64_t generation = 0;
  };
  // Starts a tree build of the current block into start.folder; a clear or a new cache path
  // before it ends makes the build stale, and a stale build is dropped.
  virtual void BuildTree(BuildStart start);
  // Moves the folder's contents aside at once and queues their deletion.
  virtual void DeleteTempFiles();
  virtual void ClearTrees();

  std::atomic<bool> m_bSearching{false};
  std::atomic<bool> m_bQuerying{false};
  std::atomic<bool> m_bBuilding{false};

 private:
  [[nodiscard]] std::shared_ptr<SearchBlock> currentBlock() const;
  [[nodiscard]] std::shared_ptr<SearchBlock> nextBlock() const;
  void SearchCell(SearchBlock& block, std::size_t i, float leaf);
  void acquireBusyMarks();
  void runBuild(const BuildStart& start);
  // Creates and fills the tree of record at indexPath; passes on the tree's exceptions.
  static void CreateOocTree(OocTreeRecord& record, const std::filesystem::path& indexPath,
                            const std::shared_ptr<const Cloud>& cloud);
  static std::vector<std::string> QueryTreeFiles(OocTreeRecord& record,
                                                 const std::array<double, 24>& planes,
                                                 const std::array<double, 3>& eye);
  void swapBlocks();
  void joinBuildThread();

  // Guards the two block pointers; blocks are shared so a swap never frees one in use.
  mutable std::mutex blocksMutex;
  std::shared_ptr<SearchBlock> m_pCurBlock;
  std::shared_ptr<SearchBlock> m_pNextBlock;
  mutable std::mutex m_mtxNextBlock;
  std::atomic<int> clearsWaiting{0};

  mutable std::mutex cachePathMutex;
  std::string m_strCachePath;
  mutable std::mutex m_mtxTrees;
  std::vector<std::shared_ptr<OocTreeRecord>> m_vecTrees;
  // Bumped by every clear: a build that started before it throws its tree away.
  std::atomic<std::uint64_t> treeGeneration{0};
  // Emptyings of this searcher queued or running; shared with them, since they may end after it.
  std::shared_ptr<std::atomic<unsigned>> m_bDeletingTemp =
      std::make_shared<std::atomic<unsigned>>(0);
  std::array<double, 24> m_pFrustumPlanes{};
  std::vector<std::vector<std::string>> m_vecTreeFiles;
  // Guards the thread object, not the work it does.
  std::mutex buildThreadMutex;
  std::thread buildThread;
};

}  // namespace ravlo
