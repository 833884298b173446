#include "BlockSearcher.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "../app/ViewerLog.h"
#include "CloudThinning.h"

namespace ravlo {

namespace {

constexpr float cellSide = 20.0f;

std::size_t blockReserve(std::uint32_t threshold) {
  return static_cast<std::size_t>(threshold) * 3 / 2;
}

}  // namespace

BlockSearcher::BlockSearcher()
    : m_pCurBlock(std::make_shared<SearchBlock>(blockReserve(defaultBuildThreshold))),
      m_pNextBlock(std::make_shared<SearchBlock>(blockReserve(defaultBuildThreshold))) {}

BlockSearcher::~BlockSearcher() {
  ClearAll();
}

void BlockSearcher::AddCloud(const CloudPtr& cloud) {
  if (!cloud || cloud->points.empty()) {
    return;
  }
  const std::shared_ptr<SearchBlock> current = currentBlock();
  if (current->size() > m_nBuildThreshold) {
    if (!m_bBuilding) {
      if (hasCachePath()) {
        m_bBuilding = true;
        BuildTree();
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
    nextBlock()->AddPoints(*cloud);
  }
  const std::lock_guard lock(current->m_mtx);
  current->AddPoints(*cloud);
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
          SearchCell(*block, i, leaf);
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
  m_bSearching = false;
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
  m_bSearching = false;
  m_bQuerying = false;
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

bool BlockSearcher::SetCachePath(const std::string&) {
  return false;
}

bool BlockSearcher::QueryFiles(const std::array<double, 3>&, const std::array<double, 16>&,
                               std::unordered_map<std::string, std::string>&) {
  return false;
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
