#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <pcl/octree/octree_nodes.h>
#include <pcl/point_types.h>
#include <Eigen/Core>
#include <Eigen/StdVector>

#include "ovoutofcore/octree_disk_container.h"
#include "ovoutofcore/outofcore_node_data.h"

namespace pcl::ovoutofcore {

template <typename ContainerT, typename PointT>
class OutofcoreOctreeBase;
template <typename ContainerT, typename PointT>
class ParallelLodInsertion;

// One node of an out-of-core octree: an axis-aligned box with at most eight children (one per
// octant), one point file and one index file in a folder of its own. Inner nodes keep a random
// level-of-detail sample of what passed through them; the deepest level keeps every point.
// Octant i has bit 0 set for the upper half in x, bit 1 in y, bit 2 in z; a coordinate at or above
// the midpoint belongs to the upper half. A node owns its children; its files stay on disk when it
// goes. No lock of its own: insertions run under the exclusive side of the tree's lock, queries
// under the shared side.
template <typename ContainerT = OutofcoreOctreeDiskContainer<pcl::PointXYZRGBA>,
          typename PointT = pcl::PointXYZRGBA>
class OutofcoreOctreeBaseNode : public pcl::octree::OctreeNode {
 public:
  using Tree = OutofcoreOctreeBase<ContainerT, PointT>;
  using AlignedPointTVector = std::vector<PointT, Eigen::aligned_allocator<PointT>>;

  // The layout's file names: "<id>_node.oct_idx" and "<id>_node.pcd" in each node's folder.
  static constexpr std::string_view nodeIndexBasename = "node";
  static constexpr std::string_view nodeIndexExtension = ".oct_idx";
  static constexpr std::string_view nodeContainerBasename = "node";
  static constexpr std::string_view nodeContainerExtension = ".pcd";

  // The root of tree, whose index file is rootIndexPath and whose folder is its parent. The box is
  // bbMin to bbMax, the upper corner raised by 1e-8 so that the highest points lie inside. Writes
  // the root's index file; raises on file-system and write failures.
  OutofcoreOctreeBaseNode(const Eigen::Vector3d& bbMin, const Eigen::Vector3d& bbMax, Tree* tree,
                          const std::filesystem::path& rootIndexPath);

  // A new child of parent with the box bbMin to bbMax in directory (created when missing), with
  // fresh file names. Writes the child's index file. Raises PCLException ("Bad parent") without a
  // parent, and std::filesystem_error ("create_directory") when the folder cannot be made.
  OutofcoreOctreeBaseNode(const Eigen::Vector3d& bbMin, const Eigen::Vector3d& bbMax,
                          const std::string& directory, OutofcoreOctreeBaseNode* parent);

  // A child of parent read back from the index file in directory; with loadAll its whole subtree
  // comes into memory. Raises PCLException ("Could not find node index") when the folder holds no
  // readable ".oct_idx" file.
  OutofcoreOctreeBaseNode(const std::filesystem::path& directory, OutofcoreOctreeBaseNode* parent,
                          bool loadAll);

  // Frees the subtree in memory; the files stay.
  ~OutofcoreOctreeBaseNode() override;
  OutofcoreOctreeBaseNode(const OutofcoreOctreeBaseNode&) = delete;
  OutofcoreOctreeBaseNode& operator=(const OutofcoreOctreeBaseNode&) = delete;

  // Branch while child folders exist on disk, else leaf.
  [[nodiscard]] virtual pcl::octree::node_type_t nodeType() const;
  [[nodiscard]] pcl::octree::node_type_t getNodeType() const override { return nodeType(); }
  // Nodes are not copied; always raises PCLException ("Not implemented").
  [[nodiscard]] OutofcoreOctreeBaseNode* deepCopy() const override;

  virtual void boundingBox(Eigen::Vector3d& minBB, Eigen::Vector3d& maxBB) const;

  // Stores points in the subtree and returns how many reached the deepest level. Above it the
  // node keeps its level-of-detail sample and passes each octant's points to that child (made when
  // missing). skipBBCheck takes every point as inside this node; without it points outside are
  // dropped. Raises what the point and index files raise, and PCLException on an LOD overflow.
  virtual std::uint64_t addDataToLeaf_and_genLOD(const AlignedPointTVector& points,
                                                 bool skipBBCheck);

  [[nodiscard]] virtual std::uint64_t depth() const { return nodeDepth; }
  // childCount asks the file system (8 status queries); loadedChildCount counts the filled slots.
  [[nodiscard]] virtual std::uint64_t childCount() const { return countChildDirectories(); }
  [[nodiscard]] virtual std::uint64_t loadedChildCount() const { return countLoadedChildren(); }
  // octant 0 to 7; null when that child is not in memory.
  [[nodiscard]] virtual OutofcoreOctreeBaseNode* getChildPtr(std::size_t octant) const;
  // Points in the node's file, read from its header; 0 without a file.
  [[nodiscard]] virtual std::uint64_t payloadSize() const;
  // How many of the folders "0" to "7" exist. Raises std::filesystem_error ("exists") when one
  // cannot be examined.
  [[nodiscard]] virtual std::uint64_t countChildDirectories() const;
  [[nodiscard]] virtual std::uint64_t countLoadedChildren() const;
  // Makes the children that exist on disk but not in memory; recursive loads their subtrees too.
  virtual void loadChildNodes(bool recursive);

  // The child in octant (0 to 7) with its folder and index file. A taken slot or a full node only
  // logs the "9th child" error line.
  void createChild(std::size_t octant);
  // Frees the children in memory; their files stay.
  void releaseChildren();

  // Writes this node's index file, then with recursive the subtrees of octants 0 to 7 in order.
  void saveNodeIndex(bool recursive) const;

  // Appends the index file path of every node at queryDepth that lies at least partly on the inner
  // side of all six planes (a, b, c, d each, inner side a*x + b*y + c*z + d >= 0) and holds
  // points, depth first in octant order. skipTest takes the node as wholly inside.
  void queryFrustumFiles(const std::array<double, 24>& planes, std::vector<std::string>& files,
                         std::uint32_t queryDepth, bool skipTest);
  // Appends the midpoints of the nodes at depth (as floats, fourth coordinate 1, black), depth
  // first in octant order; a branch that ends above depth adds nothing. Touches no file.
  void collectNodeCentres(AlignedPointTVector& centres, std::uint64_t depth) const;

  // The level-of-detail sample for this node: a fraction 0.125^(tree depth - node depth) of the
  // candidates (all points with skipBBCheck, else those inside the node), drawn with replacement
  // from nodeSamplingEngine; when that rounds to no point, each candidate is kept with that
  // probability instead.
  void sampleForLod(const AlignedPointTVector& points, AlignedPointTVector& sample,
                    bool skipBBCheck) const;
  // Sorts points into exactly eight octant lists, in input order; without skipBBCheck points
  // outside the node are left out.
  void splitIntoOctants(const AlignedPointTVector& points, std::vector<AlignedPointTVector>& lists,
                        bool skipBBCheck) const;
  // Stores points at the deepest level and returns how many were stored.
  std::uint64_t addPointsAtMaxDepth(const AlignedPointTVector& points, bool skipBBCheck);

  [[nodiscard]] bool hasPendingChildren() const { return loadedChildCount() < childCount(); }
  // Closed-box tests against the query box minBB to maxBB.
  [[nodiscard]] bool intersectsBox(const Eigen::Vector3d& minBB,
                                   const Eigen::Vector3d& maxBB) const;
  [[nodiscard]] bool insideBox(const Eigen::Vector3d& minBB, const Eigen::Vector3d& maxBB) const;
  // Half-open: the lower corner is inside, the upper one outside.
  [[nodiscard]] bool containsPoint(const PointT& point) const;
  [[nodiscard]] static bool pointInBox(const Eigen::Vector3d& minBB, const Eigen::Vector3d& maxBB,
                                       const PointT& point);
  // The octant of point around mid: bit 0 for x >= mid.x, bit 1 for y, bit 2 for z.
  [[nodiscard]] static std::size_t octantAround(const Eigen::Vector3d& mid, const PointT& point);
  // The box of the child in octant of a node whose box is minBB to maxBB.
  static void childBox(const Eigen::Vector3d& minBB, const Eigen::Vector3d& maxBB,
                       std::size_t octant, Eigen::Vector3d& childMin, Eigen::Vector3d& childMax);

  [[nodiscard]] const OutofcoreOctreeNodeMetadata& metadata() const { return *nodeMetadata; }

 private:
  friend class ParallelLodInsertion<ContainerT, PointT>;

  void init_root_node(const Eigen::Vector3d& bbMin, const Eigen::Vector3d& bbMax, Tree* owner,
                      const std::filesystem::path& rootIndexPath);
  [[nodiscard]] Tree& owningTree() const { return *rootNode->tree; }
  [[nodiscard]] std::uint64_t treeDepth() const;
  [[nodiscard]] std::filesystem::path childDirectory(std::size_t octant) const;
  // insertPoints on this node's point file, on the tree's write queue while an insertion runs.
  void storePoints(AlignedPointTVector points);

  Tree* tree = nullptr;
  OutofcoreOctreeBaseNode* rootNode = nullptr;
  OutofcoreOctreeBaseNode* parentNode = nullptr;
  std::uint64_t nodeDepth = 0;
  std::array<std::unique_ptr<OutofcoreOctreeBaseNode>, 8> children;
  // Grows with createChild; the loading constructor takes it from the child folders on disk.
  std::uint64_t numChildren = 0;
  std::uint64_t numLoadedChildren = 0;
  std::shared_ptr<ContainerT> payload;
  std::shared_ptr<OutofcoreOctreeNodeMetadata> nodeMetadata;
};

extern template class OutofcoreOctreeBaseNode<OutofcoreOctreeDiskContainer<pcl::PointXYZRGBA>,
                                              pcl::PointXYZRGBA>;

}  // namespace pcl::ovoutofcore
