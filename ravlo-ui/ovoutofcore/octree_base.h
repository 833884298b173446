#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <pcl/point_cloud.h>
#include <pcl/point_types.h>
#include <Eigen/Core>

#include "ovoutofcore/node_write_queue.h"
#include "ovoutofcore/octree_base_node.h"
#include "ovoutofcore/octree_disk_container.h"
#include "ovoutofcore/outofcore_base_data.h"
#include "ovoutofcore/tree_lock.h"

namespace pcl::ovoutofcore {

// An out-of-core octree kept on disk, one folder per node. A tree is only ever made new, in a
// folder of its own:
//   D/<root>.oct_idx          root index file (the name the caller chose)
//   D/<root>.octree           tree file: depth, points per depth, coordinate system
//   D/<id>_node.pcd           root point file, once points are stored
//   D/<i>/<id>_node.oct_idx   child in octant i (0 to 7), one level per depth below
//   D/<i>/<id>_node.pcd
// Additions hold treeLock alone, queries share it; accessors and leafCellSize take no lock.
template <typename ContainerT = OutofcoreOctreeDiskContainer<pcl::PointXYZRGBA>,
          typename PointT = pcl::PointXYZRGBA>
class OutofcoreOctreeBase {
 public:
  using Node = OutofcoreOctreeBaseNode<ContainerT, PointT>;
  using AlignedPointTVector = typename Node::AlignedPointTVector;
  using PointCloudConstPtr = typename pcl::PointCloud<PointT>::ConstPtr;

  static constexpr std::string_view treeExtension = ".octree";

  // Makes a new tree of depth levels below the root in the folder of rootIndexPath, which must
  // end in ".oct_idx" and whose folder must not exist yet (its parent must). The root box is the
  // smallest cube around bbMin to bbMax. Writes the root index file, then the tree file with zero
  // counts. Raises PCLException after its error line for a wrong extension ("Bad extension") or
  // an existing folder ("Directory exists"), with nothing created; raises std::filesystem_error
  // ("exists", "create_directory") and the files' write errors, leaving the made folder behind.
  OutofcoreOctreeBase(std::uint64_t depth, const Eigen::Vector3d& bbMin,
                      const Eigen::Vector3d& bbMax, const std::filesystem::path& rootIndexPath,
                      const std::string& coordSystem);
  // Writes the tree file with the final counts (a failure is only logged), then frees the nodes in
  // memory; the files stay.
  virtual ~OutofcoreOctreeBase();
  OutofcoreOctreeBase(const OutofcoreOctreeBase&) = delete;
  OutofcoreOctreeBase& operator=(const OutofcoreOctreeBase&) = delete;

  // True when the extension of path (from the last "." of its file name) is ".oct_idx" exactly;
  // logs the extension error line otherwise.
  [[nodiscard]] static bool isRootIndexName(const std::filesystem::path& path);
  // Replaces the box by the smallest cube around its centre that holds it.
  static void makeCubicBounds(Eigen::Vector3d& bbMin, Eigen::Vector3d& bbMax);

  // Adds count to the points stored at depth (at most the tree's depth). Raises PCLException
  // ("Overflow error") after its error line when the count would pass 2^64 - 1; it then stays.
  void incrementPointsInLOD(std::uint64_t depth, std::uint64_t count);

  // Stores the cloud's points with level-of-detail samples, holding treeLock alone; the number of
  // points that reached the deepest level. Passes on the insertion's exceptions.
  std::uint64_t addCloudWithLod(const PointCloudConstPtr& cloud);
  // Appends the index file paths of the nodes at queryDepth in the frustum that hold points, depth
  // first in octant order; shares treeLock.
  void queryFrustumFiles(const std::array<double, 24>& planes, std::vector<std::string>& files,
                         std::uint32_t queryDepth);
  // Appends the centres of the nodes at min(depth, tree depth); shares treeLock.
  void collectNodeCentres(AlignedPointTVector& centres, std::uint64_t depth);
  // The deepest cells' extent in x and y (the root's extent times 0.5^depth); false with zeros
  // when there is no root.
  bool leafCellSize(double& x, double& y) const;

  [[nodiscard]] TreeLock& treeLock() { return readWriteLock; }
  // The point-file writes of the insertion in progress; none outside addCloudWithLod.
  [[nodiscard]] NodeWriteQueue* nodeWrites() const { return writes; }
  [[nodiscard]] Node* rootNode() const { return root.get(); }
  [[nodiscard]] OutofcoreOctreeBaseMetadata& treeMetadata() const { return *metadata; }

 private:
  void init(std::uint64_t depth, const Eigen::Vector3d& bbMin, const Eigen::Vector3d& bbMax,
            const std::filesystem::path& rootIndexPath, const std::string& coordSystem);

  std::unique_ptr<Node> root;
  TreeLock readWriteLock;
  std::shared_ptr<OutofcoreOctreeBaseMetadata> metadata;
  NodeWriteQueue* writes = nullptr;
};

extern template class OutofcoreOctreeBase<OutofcoreOctreeDiskContainer<pcl::PointXYZRGBA>,
                                          pcl::PointXYZRGBA>;

}  // namespace pcl::ovoutofcore
