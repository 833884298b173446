#include "SearchBlock.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iterator>

#include "WorkItem.h"

namespace ravlo {

namespace {

constexpr double voxelSize = 1.0;

}  // namespace

SearchBlock::SearchBlock(std::size_t reserve) : reserve(reserve) {
  const std::lock_guard lock(m_mtx);
  resetLocked();
}

SearchBlock::~SearchBlock() {
  if (insertion.joinable()) {
    insertion.join();
  }
}

bool SearchBlock::isRepresentable(const Point& p) {
  // Written so that NaN fails every comparison and is left out too.
  return std::fabs(p.x) <= representableLimit && std::fabs(p.y) <= representableLimit &&
         std::fabs(p.z) <= representableLimit;
}

std::size_t SearchBlock::AddPoints(const Cloud& cloud) {
  const std::size_t before = m_pPending->points.size();
  std::copy_if(cloud.points.begin(), cloud.points.end(), std::back_inserter(m_pPending->points),
               isRepresentable);
  const std::size_t kept = m_pPending->points.size() - before;
  m_pPending->width = static_cast<std::uint32_t>(m_pPending->points.size());
  m_pPending->height = 1;
  m_nPending += static_cast<std::uint32_t>(kept);
  if (m_nPending > insertBatch && !m_bInserting) {
    // The previous insertion has cleared its flag; its thread is at its end.
    if (insertion.joinable()) {
      insertion.join();
    }
    m_nPending = 0;
    m_bInserting = true;
    CloudPtr taken = std::exchange(m_pPending, makeCloud());
    insertion = std::thread(
        [this, taken = std::move(taken)]() mutable { InsertPending(std::move(taken)); });
  }
  return cloud.points.size() - kept;
}

void SearchBlock::InsertPending(CloudPtr taken) {
  std::unique_lock lock(m_mtx, std::defer_lock);
  // A running view search holds the lock for its whole length; a lease keeps the points still.
  while (!lock.try_lock() || lent) {
    if (lock.owns_lock()) {
      lock.unlock();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // A batch that throws keeps what it inserted so far; the flag below is cleared either way.
  runWorkItem("search block insertion", [&] {
    for (const Point& p : taken->points) {
      m_pCloud->points.push_back(p);
      m_pCloud->width = static_cast<std::uint32_t>(m_pCloud->points.size());
      m_pOctree->addPointFromCloud(static_cast<pcl::uindex_t>(m_pCloud->points.size() - 1),
                                   nullptr);
    }
  });
  cloudSize = m_pCloud->points.size();
  lock.unlock();
  m_bInserting = false;
}

CloudPtr SearchBlock::SearchColumn(const std::array<float, 4>& center, float half) const {
  CloudPtr found = makeCloud();
  if (m_pCloud->points.empty()) {
    return found;
  }
  const Eigen::Vector3f low(center[0] - half, center[1] - half, center[2] - 500.0f);
  const Eigen::Vector3f high(center[0] + half, center[1] + half, center[2] + 500.0f);
  pcl::Indices indices;
  m_pOctree->boxSearch(low, high, indices);
  found->points.reserve(indices.size());
  for (const auto index : indices) {
    found->points.push_back(m_pCloud->points[static_cast<std::size_t>(index)]);
  }
  found->width = static_cast<std::uint32_t>(found->points.size());
  found->height = 1;
  return found;
}

void SearchBlock::ResetBlock() {
  const std::lock_guard lock(m_mtx);
  resetLocked();
}

void SearchBlock::DropPending() {
  m_pPending = makeCloud();
  m_nPending = 0;
}

void SearchBlock::WaitForInsertion() {
  // Polled, not joined: the thread object belongs to whoever holds the pending lock.
  while (m_bInserting) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

SearchBlock::PointsLease::PointsLease(SearchBlock& block) : block(block) {
  const std::lock_guard lock(block.m_mtx);
  block.lent = true;
  cloud = block.m_pCloud;
}

SearchBlock::PointsLease::~PointsLease() {
  const std::lock_guard lock(block.m_mtx);
  block.lent = false;
}

std::size_t SearchBlock::size() const {
  return cloudSize;
}

void SearchBlock::resetLocked() {
  if (m_pOctree) {
    m_pOctree->deleteTree();
  }
  m_pCloud = makeCloud();
  m_pCloud->points.reserve(reserve);
  m_pCloud->height = 1;
  m_pOctree = std::make_shared<Octree>(voxelSize);
  m_pOctree->setInputCloud(m_pCloud);
  cloudSize = 0;
}

}  // namespace ravlo
