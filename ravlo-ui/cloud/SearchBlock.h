#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include <pcl/octree/octree_search.h>

#include "CloudTypes.h"

namespace ravlo {

// An in-memory block of points with an octree (voxel 1.0) over them. Added points wait in a
// pending cloud and are inserted in batches of more than 20000 on an insertion thread that
// the block owns; destruction waits for it.
class SearchBlock {
 public:
  using Octree = pcl::octree::OctreePointCloudSearch<Point>;
  static constexpr std::uint32_t insertBatch = 20000;
  // The octree grows by doubling from its first point; with every coordinate within this many
  // cloud units no order of points takes it past depth 30, where PCL's key arithmetic
  // overflows and its depth assertion aborts the process.
  static constexpr float representableLimit = 16777216.0f;

  // Finite and within representableLimit on every axis.
  [[nodiscard]] static bool isRepresentable(const Point& p);

  explicit SearchBlock(std::size_t reserve);
  ~SearchBlock();
  SearchBlock(const SearchBlock&) = delete;
  SearchBlock& operator=(const SearchBlock&) = delete;

  // Appends the representable points to the pending ones; past the batch size starts an
  // insertion unless one runs. Returns how many points were left out. The caller holds the
  // lock that guards this block's pending cloud.
  std::size_t AddPoints(const Cloud& cloud);
  // The points of the column half around center in x and y and 500 above and below it.
  // The caller holds m_mtx.
  [[nodiscard]] CloudPtr SearchColumn(const std::array<float, 4>& center, float half) const;
  // The stored points, lent to a reader that works without m_mtx (a tree build): while the
  // lease lives insertions wait and searches go on, so the points neither change nor move.
  class PointsLease {
   public:
    explicit PointsLease(SearchBlock& block);
    ~PointsLease();
    PointsLease(const PointsLease&) = delete;
    PointsLease& operator=(const PointsLease&) = delete;
    [[nodiscard]] const std::shared_ptr<const Cloud>& points() const { return cloud; }

   private:
    SearchBlock& block;
    std::shared_ptr<const Cloud> cloud;
  };
  // Empties the cloud and its octree under m_mtx.
  void ResetBlock();
  // Drops the points that wait for insertion; the caller holds the pending cloud's lock.
  void DropPending();
  // Returns once no insertion runs. Any thread.
  void WaitForInsertion();

  [[nodiscard]] std::size_t size() const;
  [[nodiscard]] bool isInserting() const { return m_bInserting; }

  // Guards m_pCloud and m_pOctree.
  mutable std::mutex m_mtx;

 private:
  void InsertPending(CloudPtr taken);
  void resetLocked();

  CloudPtr m_pCloud;
  std::shared_ptr<Octree> m_pOctree;
  CloudPtr m_pPending = makeCloud();
  std::atomic<std::uint32_t> m_nPending{0};
  std::atomic<bool> m_bInserting{false};
  // Set while a PointsLease lives; written under m_mtx.
  bool lent = false;
  std::atomic<std::size_t> cloudSize{0};
  std::size_t reserve;
  std::thread insertion;
};

}  // namespace ravlo
