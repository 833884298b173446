#include "BlockSearcher.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iomanip>
#include <iostream>
#include <limits>
#include <optional>
#include <sstream>
#include <system_error>
#include <thread>

#include <malloc.h>

#include "../app/ViewerLog.h"
#include "CloudThinning.h"
#include "OocCacheFolder.h"
#include "OocFileSelection.h"
#include "WorkItem.h"
#include "ovoutofcore/outofcore_node_data.h"

namespace ravlo {

namespace {

constexpr float cellSide = 20.0f;
// Every cache tree has three levels below its root.
constexpr std::uint64_t oocTreeDepth = 3;

namespace fs = std::filesystem;

// The part after the last separator of either platform.
std::string baseName(const std::string& path) {
  const std::size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

bool liesInside(const fs::path& file, const fs::path& folder) {
  std::error_code error;
  const fs::path f = fs::weakly_canonical(folder, error);
  if (error) {
    return false;
  }
  const fs::path b = fs::weakly_canonical(file, error);
  if (error || b == f) {
    return false;
  }
  return std::mismatch(f.begin(), f.end(), b.begin(), b.end()).first == f.end();
}

std::size_t blockReserve(std::uint32_t threshold) {
  return static_cast<std::size_t>(threshold) * 3 / 2;
}

// Clears a busy mark however the scope ends, so a throw never leaves the searcher busy.
class SearcherBusyMark {
 public:
  explicit SearcherBusyMark(std::atomic<bool>& flag) : flag(flag) {}
  ~SearcherBusyMark() { flag = false; }
  SearcherBusyMark(const SearcherBusyMark&) = delete;
  SearcherBusyMark& operator=(const SearcherBusyMark&) = delete;

 private:
  std::atomic<bool>& flag;
};

}  // namespace

BlockSearcher::BlockSearcher()
    : m_pCurBlock(std::make_shared<SearchBlock>(blockReserve(defaultBuildThreshold))),
      m_pNextBlock(std::make_shared<SearchBlock>(blockReserve(defaultBuildThreshold))) {}

BlockSearcher::~BlockSearcher() {
  joinBuildThread();
  // Queues the emptying of the folder; it runs on after the searcher is gone.
  ClearAll();
}

void BlockSearcher::AddCloud(const CloudPtr& cloud) {
  if (!cloud || cloud->points.empty()) {
    return;
  }
  const std::shared_ptr<SearchBlock> current = currentBlock();
  if (current->size() > m_nBuildThreshold) {
    if (!m_bBuilding) {
      // The generation before the path: a clear between the two reads makes the build stale.
      const std::uint64_t generation = treeGeneration;
      std::string folder = cachePath();
      if (!folder.empty()) {
        m_bBuilding = true;
        try {
          BuildTree({std::move(folder), generation});
        } catch (...) {
          // No build runs, so a later cloud may start one.
          m_bBuilding = false;
          throw;
        }
      } else {
        logLine("Error: Cache path unset!");
        // A busy block (a search) is emptied on a later cloud.
        if (current->m_mtx.try_lock()) {
          current->m_mtx.unlock();
          current->ResetBlock();
        }
      }
    }
    const std::lock_guard lock(m_mtxNextBlock);
    // Leaves out the same points as the current block below, which counts them.
    (void)nextBlock()->AddPoints(*cloud);
  }
  std::size_t leftOut = 0;
  {
    const std::lock_guard lock(current->m_mtx);
    leftOut = current->AddPoints(*cloud);
  }
  if (leftOut > 0) {
    logLine("search block: left out " + std::to_string(leftOut) + " of " +
            std::to_string(cloud->points.size()) + " points without a finite position within +-" +
            std::to_string(static_cast<std::uint32_t>(SearchBlock::representableLimit)));
  }
}

bool BlockSearcher::Search(const std::array<float, 4>& center, float size) {
  // A waiting clear goes first, or searches in a row could keep it out for good.
  if (clearsWaiting > 0) {
    return false;
  }
  bool expected = false;
  if (!m_bSearching.compare_exchange_strong(expected, true)) {
    return false;
  }
  const SearcherBusyMark searching(m_bSearching);
  const float clamped = std::clamp(size, 20.0f, 120.0f);
  const auto cells = MakeSearchCells(center, clamped);
  const std::size_t effectSize = cells.size();
  logLine("CRavloSearcher::Search, effectSize = " + std::to_string(effectSize));
  const float leaf = cellLeaf(m_fFocalDistance, m_fSearchResolution);
  const std::shared_ptr<SearchBlock> block = currentBlock();
  {
    // Held for the whole search: the cells read the cloud and octree without further locks.
    const std::lock_guard lock(block->m_mtx);
    for (std::size_t i = 0; i < effectSize; ++i) {
      const std::lock_guard slotLock(m_vecSlots[i]->mtx);
      m_vecSlots[i]->center = cells[i];
    }
    const unsigned workers = std::max(4u, std::thread::hardware_concurrency());
    std::atomic<std::size_t> nextCell{0};
    std::vector<std::jthread> pool;
    pool.reserve(workers);
    for (unsigned w = 0; w < std::min<std::size_t>(workers, effectSize); ++w) {
      pool.emplace_back([&] {
        for (std::size_t i = nextCell++; i < effectSize; i = nextCell++) {
          runWorkItem("view search cell", [&] { SearchCell(*block, i, leaf); });
        }
      });
    }
  }
  for (std::size_t i = effectSize; i < m_vecSlots.size(); ++i) {
    {
      const std::lock_guard slotLock(m_vecSlots[i]->mtx);
      m_vecSlots[i]->cloud = makeCloud();
    }
    m_vecSlots[i]->bUpdated = true;
  }
  return true;
}

void BlockSearcher::SearchCell(SearchBlock& block, std::size_t i, float leaf) {
  std::array<float, 4> center;
  {
    const std::lock_guard slotLock(m_vecSlots[i]->mtx);
    center = m_vecSlots[i]->center;
  }
  const CloudPtr column = block.SearchColumn(center, cellSide * 0.5f);
  CloudPtr thinned = uniformSample(column, leaf);
  {
    const std::lock_guard slotLock(m_vecSlots[i]->mtx);
    m_vecSlots[i]->cloud = std::move(thinned);
  }
  m_vecSlots[i]->bUpdated = true;
}

std::vector<std::array<float, 4>> BlockSearcher::MakeSearchCells(const std::array<float, 4>& center,
                                                                 float size) {
  const int n = std::clamp(static_cast<int>(std::ceil(size / cellSide)), 1, 6);
  const float x0 = center[0] - size * 0.5f + cellSide * 0.5f;
  const float y0 = center[1] - size * 0.5f + cellSide * 0.5f;
  std::vector<std::array<float, 4>> cells;
  cells.reserve(static_cast<std::size_t>(n * n));
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < n; ++i) {
      cells.push_back({x0 + cellSide * static_cast<float>(i), y0 + cellSide * static_cast<float>(j),
                       center[2], 1.0f});
    }
  }
  const auto distance = [&center](const std::array<float, 4>& c) {
    const float dx = c[0] - center[0];
    const float dy = c[1] - center[1];
    return dx * dx + dy * dy;
  };
  // Nearest first; equal distances keep the row order.
  std::stable_sort(cells.begin(), cells.end(),
                   [&](const auto& a, const auto& b) { return distance(a) < distance(b); });
  return cells;
}

float BlockSearcher::cellLeaf(float focalDistance, float searchResolution) {
  const auto leaf = static_cast<float>(static_cast<double>(focalDistance) / 200.0 *
                                       static_cast<double>(searchResolution));
  return std::min(std::max(0.05f, leaf), 1.5f);
}

void BlockSearcher::acquireBusyMarks() {
  // Both marks or neither: a search and a clear must never start together.
  while (true) {
    bool idle = false;
    if (m_bSearching.compare_exchange_strong(idle, true)) {
      idle = false;
      if (m_bQuerying.compare_exchange_strong(idle, true)) {
        return;
      }
      m_bSearching = false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void BlockSearcher::ClearAll() {
  ++clearsWaiting;
  acquireBusyMarks();
  --clearsWaiting;
  const SearcherBusyMark searching(m_bSearching);
  const SearcherBusyMark querying(m_bQuerying);
  ClearTrees();
  DeleteTempFiles();
  const std::shared_ptr<SearchBlock> current = currentBlock();
  const std::shared_ptr<SearchBlock> next = nextBlock();
  // Points still waiting for insertion belong to the cleared run as well.
  {
    const std::lock_guard lock(current->m_mtx);
    current->DropPending();
  }
  {
    const std::lock_guard lock(m_mtxNextBlock);
    next->DropPending();
  }
  current->WaitForInsertion();
  next->WaitForInsertion();
  current->ResetBlock();
  next->ResetBlock();
  for (const auto& slot : m_vecSlots) {
    {
      const std::lock_guard lock(slot->mtx);
      slot->cloud = makeCloud();
    }
    slot->bUpdated = true;
  }
}

std::size_t BlockSearcher::currentBlockSize() const {
  return currentBlock()->size();
}

std::size_t BlockSearcher::nextBlockSize() const {
  return nextBlock()->size();
}

void BlockSearcher::waitForInsertions() const {
  currentBlock()->WaitForInsertion();
  nextBlock()->WaitForInsertion();
}

std::string BlockSearcher::cachePath() const {
  const std::lock_guard lock(cachePathMutex);
  return m_strCachePath;
}

std::size_t BlockSearcher::treeCount() const {
  const std::lock_guard lock(m_mtxTrees);
  return m_vecTrees.size();
}

bool BlockSearcher::SetCachePath(const std::string& root) {
  std::error_code error;
  if (root.empty() || !fs::exists(root, error)) {
    logLine("ooc cache root " + root + " does not exist" +
            (error ? ": " + error.message() : std::string()));
    const std::lock_guard lock(cachePathMutex);
    m_strCachePath.clear();
    return false;
  }
  const std::string folder = root + "/oocCache";
  if (!OocCacheFolder::prepare(folder)) {
    const std::lock_guard lock(cachePathMutex);
    m_strCachePath.clear();
    return false;
  }
  // The emptying removes every tree's files, so the trees go with them.
  ClearTrees();
  {
    const std::lock_guard lock(cachePathMutex);
    m_strCachePath = folder;
  }
  DeleteTempFiles();
  return true;
}

void BlockSearcher::DeleteTempFiles() {
  const std::string folder = cachePath();
  if (folder.empty()) {
    return;
  }
  // A folder deleted from outside is only logged; a later clear empties it again.
  (void)OocCacheFolder::moveAside(folder);
  OocCacheFolder::removeTrashLater(folder, m_bDeletingTemp);
}

void BlockSearcher::ClearTrees() {
  ++treeGeneration;
  std::vector<std::shared_ptr<OocTreeRecord>> dropped;
  {
    const std::lock_guard lock(m_mtxTrees);
    dropped.swap(m_vecTrees);
  }
  // Released here, before any emptying: each tree rewrites its tree file as it goes.
}

void BlockSearcher::waitForDiskWork() {
  while (m_bBuilding || isDeletingTemp()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void BlockSearcher::joinBuildThread() {
  const std::lock_guard lock(buildThreadMutex);
  if (buildThread.joinable()) {
    buildThread.join();
  }
}

void BlockSearcher::BuildTree(BuildStart start) {
  const std::lock_guard lock(buildThreadMutex);
  // The previous build has cleared m_bBuilding as its last step, so this join is short.
  if (buildThread.joinable()) {
    buildThread.join();
  }
  buildThread = std::thread([this, start = std::move(start)] {
    runWorkItem("ooc tree build", [&] { runBuild(start); });
    // A build frees a block's worth of points and many node lists on this and the write
    // threads; the allocator keeps those pages unless asked to give them back.
    malloc_trim(0);
    // The last step: the next build joins this thread once it sees the flag clear.
    m_bBuilding = false;
  });
}

void BlockSearcher::runBuild(const BuildStart& start) {
  const std::string& folder = start.folder;
  const std::shared_ptr<SearchBlock> block = currentBlock();
  // The tree reads the block's own points: searches go on meanwhile, insertions wait for the
  // lease (their points are in the next block too), and no copy of the block is made.
  std::optional<SearchBlock::PointsLease> lease(std::in_place, *block);
  std::size_t number = 0;
  {
    const std::lock_guard lock(m_mtxTrees);
    number = m_vecTrees.size();
  }
  const std::string name = "tree" + std::to_string(number);
  const fs::path treeFolder = folder + "/" + name;
  const fs::path indexPath = folder + "/" + name + "/" + name + ".oct_idx";
  auto record = std::make_shared<OocTreeRecord>();
  record->folder = treeFolder;
  std::error_code error;
  const bool existed = fs::exists(fs::symlink_status(treeFolder, error));
  const auto isStale = [&] { return treeGeneration != start.generation || cachePath() != folder; };
  bool kept = false;
  bool stale = false;
  try {
    CreateOocTree(*record, indexPath, lease->points());
    lease.reset();
    const std::lock_guard lock(m_mtxTrees);
    stale = isStale();
    if (!stale) {
      m_vecTrees.push_back(record);
      kept = true;
    }
  } catch (const std::exception& e) {
    logLine("ooc tree " + indexPath.string() + " not built: " + e.what());
    stale = isStale();
  }
  // Before the swap, which waits for the insertions that wait for the lease.
  lease.reset();
  record->bBuilding = false;
  if (!kept) {
    record->tree.reset();
    // Never touch a folder that was there before: it is not this build's.
    if (!existed) {
      fs::remove_all(treeFolder, error);
    }
  }
  if (stale) {
    // The blocks belong to the run after the clear or path change: they stay as they are.
    logLine("ooc tree " + indexPath.string() + " dropped: the cache was cleared or moved");
  } else {
    // Swapped even after a failure, so the full block does not keep growing.
    swapBlocks();
  }
}

void BlockSearcher::CreateOocTree(OocTreeRecord& record, const fs::path& indexPath,
                                  const std::shared_ptr<const Cloud>& cloud) {
  record.bBuilding = true;
  const auto start = std::chrono::steady_clock::now();
  constexpr double inf = std::numeric_limits<double>::infinity();
  std::array<double, 3> low{inf, inf, inf};
  std::array<double, 3> high{-inf, -inf, -inf};
  for (const Point& p : cloud->points) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
      continue;
    }
    const std::array<double, 3> v{p.x, p.y, p.z};
    for (std::size_t i = 0; i < 3; ++i) {
      low[i] = std::min(low[i], v[i]);
      high[i] = std::max(high[i], v[i]);
    }
  }
  if (low[0] > high[0]) {
    low = {};
    high = {};
  }
  record.bbMin = low;
  record.bbMax = high;
  std::error_code error;
  if (fs::is_regular_file(fs::symlink_status(indexPath, error))) {
    fs::remove(indexPath, error);
  }
  record.tree =
      std::make_shared<OocTree>(oocTreeDepth, Eigen::Vector3d(low[0], low[1], low[2]),
                                Eigen::Vector3d(high[0], high[1], high[2]), indexPath, "ECEF");
  const std::uint64_t added = record.tree->addCloudWithLod(cloud);
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now() - start)
                           .count();
  logLine("build ooc tree time: " + std::to_string(elapsed) + " ms, cloud size: " +
          std::to_string(cloud->points.size()) + " ,after build size: " + std::to_string(added));
  double x = 0.0;
  double y = 0.0;
  (void)record.tree->leafCellSize(x, y);
  std::ostringstream text;
  text << "Build tree finished, Depth: " << record.tree->treeMetadata().getTreeDepth() << '\n'
       << std::fixed << std::setprecision(6) << "  Resolution: [" << x << ", " << y << "]\n";
  std::cout << text.str() << std::flush;
  record.bBuilding = false;
}

void BlockSearcher::swapBlocks() {
  // Made before the busy mark is taken: nothing below it throws.
  auto fresh = std::make_shared<SearchBlock>(blockReserve(m_nBuildThreshold));
  while (true) {
    if (!currentBlock()->isInserting()) {
      bool idle = false;
      if (m_bSearching.compare_exchange_strong(idle, true)) {
        break;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  const std::shared_ptr<SearchBlock> old = currentBlock();
  {
    const std::lock_guard oldLock(old->m_mtx);
    const std::lock_guard lock(blocksMutex);
    m_pCurBlock = m_pNextBlock;
  }
  {
    const std::lock_guard nextLock(m_mtxNextBlock);
    const std::lock_guard lock(blocksMutex);
    m_pNextBlock = std::move(fresh);
  }
  m_bSearching = false;
}

std::array<double, 24> BlockSearcher::FrustumPlanes(const std::array<double, 16>& mvp) {
  return OocFileSelection::FrustumPlanes(mvp);
}

std::vector<std::string> BlockSearcher::QueryTreeFiles(OocTreeRecord& record,
                                                       const std::array<double, 24>& planes,
                                                       const std::array<double, 3>& eye) {
  std::vector<std::string> files;
  if (record.bBuilding || !record.tree) {
    return files;
  }
  record.bQuerying = true;
  struct Done {
    std::atomic<bool>& flag;
    ~Done() { flag = false; }
  } done{record.bQuerying};
  const std::uint64_t depth = record.tree->treeMetadata().getTreeDepth();
  OocTree::AlignedPointTVector centres;
  record.tree->collectNodeCentres(centres, depth);
  const std::array<float, 3> e{static_cast<float>(eye[0]), static_cast<float>(eye[1]),
                               static_cast<float>(eye[2])};
  float nearest = 1000000.0f;
  for (const auto& c : centres) {
    const float dx = c.x - e[0];
    const float dy = c.y - e[1];
    const float dz = c.z - e[2];
    nearest = std::min(nearest, dx * dx + dy * dy + dz * dz);
  }
  record.tree->queryFrustumFiles(planes, files, OocFileSelection::queryDepth(depth, nearest));
  return files;
}

bool BlockSearcher::QueryFiles(const std::array<double, 3>& eye, const std::array<double, 16>& mvp,
                               std::unordered_map<std::string, std::string>& outMap) {
  bool idle = false;
  if (!m_bQuerying.compare_exchange_strong(idle, true)) {
    logLine("OOCTree is searching or no ooctree, try next time 1 " + std::to_string(treeCount()));
    return false;
  }
  const SearcherBusyMark querying(m_bQuerying);
  std::vector<fs::path> folders;
  {
    const std::lock_guard lock(m_mtxTrees);
    if (m_vecTrees.empty()) {
      logLine("OOCTree is searching or no ooctree, try next time 0 0");
      return false;
    }
    const std::size_t trees = m_vecTrees.size();
    m_vecTreeFiles.assign(trees, {});
    m_pFrustumPlanes = FrustumPlanes(mvp);
    const unsigned workers = std::max(4u, std::thread::hardware_concurrency());
    std::atomic<std::size_t> nextTree{0};
    {
      std::vector<std::jthread> pool;
      for (unsigned w = 0; w < std::min<std::size_t>(workers, trees); ++w) {
        pool.emplace_back([&] {
          for (std::size_t i = nextTree++; i < trees; i = nextTree++) {
            try {
              m_vecTreeFiles[i] = QueryTreeFiles(*m_vecTrees[i], m_pFrustumPlanes, eye);
            } catch (const std::exception& e) {
              logLine("ooc tree " + m_vecTrees[i]->folder.string() + " not queried: " + e.what());
            }
          }
        });
      }
    }
    for (const auto& record : m_vecTrees) {
      folders.push_back(record->folder);
    }
  }
  std::vector<OocCandidate> candidates;
  for (std::size_t i = 0; i < m_vecTreeFiles.size(); ++i) {
    for (const std::string& path : m_vecTreeFiles[i]) {
      pcl::ovoutofcore::OutofcoreOctreeNodeMetadata node;
      try {
        if (node.loadMetadataFromPath(path) == 0) {
          logLine("ooc node index " + path + " skipped: not loaded");
          continue;
        }
      } catch (const std::exception& e) {
        logLine("ooc node index " + path + " skipped: " + e.what());
        continue;
      }
      logLine("ky points num: " + std::to_string(node.cloud_size_));
      if (!liesInside(node.bin_path_, folders[i])) {
        logLine("ooc node index " + path + " skipped: point file outside its tree");
        continue;
      }
      const std::string bin = node.bin_path_.string();
      candidates.push_back(
          {baseName(bin),
           bin,
           node.cloud_size_,
           {static_cast<float>(node.midpoint_.x()), static_cast<float>(node.midpoint_.y()),
            static_cast<float>(node.midpoint_.z())}});
    }
  }
  auto selected = OocFileSelection::select(candidates, eye, m_nRenderCacheBytes);
  {
    const std::lock_guard lock(m_mtxResult);
    outMap = std::move(selected);
  }
  return true;
}

std::shared_ptr<SearchBlock> BlockSearcher::currentBlock() const {
  const std::lock_guard lock(blocksMutex);
  return m_pCurBlock;
}

std::shared_ptr<SearchBlock> BlockSearcher::nextBlock() const {
  const std::lock_guard lock(blocksMutex);
  return m_pNextBlock;
}

}  // namespace ravlo
